// vantrel convert IN OUT: a superfile into an SHX file or back, by the names' endings. The
// input is checked first; a file with errors is not converted.
#include <cstdio>

#include "cli/cli.h"
#include "cli/cli_texts.h"
#include "cli/output.h"
#include "platform/platform.h"
#include "superfile/check.h"
#include "app/app_state.h"
#include "superfile/convert.h"

namespace {
// Compares the last four characters case-blind against a four-character lowercase ending, so
// "BACKUP.SBF" matches ".sbf". Paths shorter than four characters never match.
bool hasEnding(const std::string& path, const char* lower) {
    if (path.size() < 4)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        char c = path[path.size() - 4 + i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != lower[i])
            return false;
    }
    return true;
}
} // namespace

int cmd_convert(const CliOptions& options) {
    if (options.args.size() != 2)
        return cli_usageError(options, SlotCliErrTwoFiles);
    const std::string& in = options.args[0];
    const std::string& out = options.args[1];
    // The direction comes from both names together: .sbf to .shx, or .shx to .sbf. For example,
    // "a.sbf b.sbf" fits neither and is a usage error.
    bool toShx = hasEnding(in, ".sbf") && hasEnding(out, ".shx");
    bool toSbf = hasEnding(in, ".shx") && hasEnding(out, ".sbf");
    if (!toShx && !toSbf)
        return cli_usageError(options, SlotCliErrConvertKinds);

    // A typo must not cost the user the file it names.
    if (!options.force && file_exists(out.c_str())) {
        std::fprintf(stderr, "%s convert: %s %s\n", cli_programName().c_str(),
                     cli_text(SlotOutputExists), out.c_str());
        return ExitRefused;
    }
    CheckReport report;
    // The input is checked before anything is converted. A check that finds errors stops here with
    // ExitRefused, and nothing is written.
    if (check_flashFile(in, &report) != 0) {
        int listed = 0;
        for (const CheckFinding& finding : report.findings) {
            // Warnings and other non-error findings are skipped, and the short-circuit leaves
            // listed counting errors only.
            if (finding.severity != CheckError || listed++ == 10)
                continue;
            output_line(stderr, in + ": " +
                                    check_formatFinding(report, finding,
                                                        cli_text(SlotCheckFirst + finding.code - 1),
                                                        lang_checkWords()));
        }
        output_line(stderr, cli_programName() + " convert: " +
                                cli_format(SlotCliConvertRefused, in,
                                           check_formatCounts(report, lang_checkWords())));
        return ExitRefused;
    }
    ConvertFailure why = ConvertOk;
    if (convert_file(in, out, &why) != 0) {
        // A read or conversion failure names the input; any other failure names the output, which
        // could not be written.
        std::string text = why == ConvertCannotRead
                               ? std::string(cli_text(SlotCliConvertUnreadable)) + " " + in
                           : why == ConvertCannotConvert
                               ? std::string(cli_text(SlotCliConvertFailed)) + " " + in
                               : std::string(cli_text(SlotCliConvertUnwritable)) + " " + out;
        output_line(stderr, cli_programName() + " convert: " + text);
        // A failure after a passing check exits with ExitFailed, not the refusal status.
        return ExitFailed;
    }
    // The success line gives the written file first, then its source.
    output_line(stdout, cli_format(SlotCliConvertWritten, out, in));
    return ExitDone;
}
