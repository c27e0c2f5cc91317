# How many compilers and test programs a script runs at once: $VANTREL_JOBS, else 2.
# Sourced by every script that builds or runs tests, from the repository's top folder.
jobs_parallel=${VANTREL_JOBS:-2}
