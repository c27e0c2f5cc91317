// vantrel verify FILE: everything that can be checked without a phone, one line per
// finding and a summary line.
#include <cstdio>

#include "cli/cli.h"
#include "cli/cli_texts.h"
#include "cli/output.h"
#include "superfile/check.h"
#include "app/app_state.h"

// Checks one flash file without a phone. It prints one line per listed finding, a line for
// findings counted but not listed, then the counts with a fit or not-fit verdict. Any error makes
// the exit status ExitRefused.
int cmd_verify(const CliOptions& options) {
    if (options.args.size() != 1)
        return cli_usageError(options, SlotCliErrOneFlashFile);
    const std::string& path = options.args[0];
    CheckReport report;
    check_flashFile(path, &report);
    CheckWords words = lang_checkWords();
    // Finding codes start at 1, so code 1 takes the text at SlotCheckFirst.
    for (const CheckFinding& finding : report.findings)
        output_line(stdout,
                    path + ": " +
                        check_formatFinding(report, finding,
                                            cli_text(SlotCheckFirst + finding.code - 1), words));
    size_t listed = report.findings.size();
    size_t total = size_t(report.errors) + size_t(report.warnings);
    // The report may count more than it lists; e.g. 2 errors and 3 warnings with 4 findings adds a
    // line for 1 more.
    if (listed < total)
        output_line(stdout, path + ": " +
                                cli_format(SlotCliVerifyNotListed, std::to_string(total - listed)));
    output_line(stdout, path + ": " + check_formatCounts(report, words) + ", " +
                            cli_text(report.errors > 0 ? SlotCliVerifyNotFit : SlotCliVerifyFit));
    return report.errors > 0 ? ExitRefused : ExitDone;
}
