// vantrel verify FILE: everything that can be checked without a phone, one line per
// finding and a summary line.
#include <cstdio>

#include "cli/cli.h"
#include "cli/cli_texts.h"
#include "cli/output.h"
#include "superfile/check.h"

int cmd_verify(const CliOptions& options) {
    if (options.args.size() != 1)
        return cli_usageError(options, SlotCliErrOneFlashFile);
    const std::string& path = options.args[0];
    CheckReport report;
    check_flashFile(path, &report);
    for (const CheckFinding& finding : report.findings)
        output_line(stdout, path + ": " +
                                check_formatFinding(report, finding,
                                                    cli_text(SlotCheckFirst + finding.code - 1)));
    size_t listed = report.findings.size();
    size_t total = size_t(report.errors) + size_t(report.warnings);
    if (listed < total)
        output_line(stdout,
                    path + ": " + std::to_string(total - listed) + " further findings not listed");
    output_line(stdout, path + ": " + check_formatCounts(report) + ", " +
                            (report.errors > 0 ? "do not write this file" : "fit to write"));
    return report.errors > 0 ? ExitRefused : ExitDone;
}
