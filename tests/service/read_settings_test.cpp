/*
 * Checks the parser of read-option text, the printer that goes the other way and the word table
 * behind them. Parse cases compare whole ReadOptions values, so a word that changes more than its
 * own field fails as well. Error cases search the message for a fragment, which leaves the rest of
 * its wording free. The three modes, with and without bank markers, are printed and parsed back.
 * The last test walks the table itself, so a word added there is covered without a new case.
 */
#include "service/read_settings.h"

#include <gtest/gtest.h>

using monrd::Mode;
using monrd::ReadOptions;
using namespace monrd::service;

namespace {

ReadOptions options(Mode mode, bool bank_markers = false)
{
    ReadOptions o;
    o.mode = mode;
    o.bank_markers = bank_markers;
    return o;
}

TEST(ReadSettings, WordsInAnyOrderCaseAndSeparation)
{
    struct Case {
        const char *text;
        ReadOptions expected;
    } cases[] = {
        {"", options(Mode::lenient)},
        {"   ", options(Mode::lenient)},
        {"strict", options(Mode::strict)},
        {"STRICT", options(Mode::strict)},
        {"lenient", options(Mode::lenient)},
        {"auto", options(Mode::automatic)},
        {"Automatic", options(Mode::automatic)},
        {"bank_markers", options(Mode::lenient, true)},
        {"lenient, bank_markers", options(Mode::lenient, true)},
        {"bank_markers,strict", options(Mode::strict, true)},
        {"auto bank_markers", options(Mode::automatic, true)},
        {",strict,,", options(Mode::strict)},
        {"strict, strict", options(Mode::strict)},
        {"auto, automatic", options(Mode::automatic)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parse_read_settings(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ReadSettings, AWordThatIsNoneIsNamedWithTheWordsThatAre)
{
    // The last case holds the control byte 01, which the message must show as "?" and not pass
    // through raw.
    struct Case {
        const char *text;
        const char *message;
    } cases[] = {
        {"fast", "unknown read option \"fast\" (the options are strict, lenient, auto, "},
        {"lenient, bank-markers", "unknown read option \"bank-markers\""},
        {"strict;lenient", "unknown read option \"strict;lenient\""},
        {"strict, lenient", "two read modes, \"strict\" and \"lenient\": a read has one"},
        {"auto strict", "two read modes, \"auto\" and \"strict\""},
        {"x\x01y", "unknown read option \"x?y\""},
    };
    for (const Case &c : cases) {
        try {
            parse_read_settings(c.text);
            // Reached when nothing was thrown; a non-fatal failure lets the remaining cases run.
            ADD_FAILURE() << '"' << c.text << "\" was taken";
        } catch (const monrd::Error &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // The message lists every word of the table.
            if (std::string(c.message).find("unknown") != std::string::npos) {
                for (const ReadSetting &setting : read_settings()) {
                    EXPECT_NE(std::string(e.what()).find(setting.name), std::string::npos) << e.what();
                }
            }
        }
    }
}

TEST(ReadSettings, TheTextOfOptionsReadsBackToThem)
{
    for (Mode mode : {Mode::strict, Mode::lenient, Mode::automatic})
        for (bool bank : {false, true}) {
            ReadOptions o = options(mode, bank);
            EXPECT_EQ(parse_read_settings(read_settings_text(o)), o) << read_settings_text(o);
        }
    EXPECT_EQ(read_settings_text(options(Mode::automatic, true)), "auto, bank_markers");
    EXPECT_EQ(read_settings_text(ReadOptions{}), "lenient");
}

TEST(ReadSettings, EveryWordOfTheTableIsFoundByItsNameAndChangesARead)
{
    for (const ReadSetting &setting : read_settings()) {
        // Compares addresses: the lookup must return the table's own entry, not an equal copy.
        EXPECT_EQ(find_read_setting(setting.name), &setting);
        EXPECT_FALSE(setting.summary.empty());
        ReadOptions changed;
        setting.apply(changed);
        // Modes are exempt because lenient is already the default, so applying it to fresh options
        // changes nothing.
        if (!setting.is_mode) {
            EXPECT_FALSE(changed == ReadOptions{}) << setting.name << " changes nothing";
        }
        EXPECT_NE(read_setting_names().find(setting.name), std::string::npos);
    }
    EXPECT_EQ(find_read_setting("nothing"), nullptr);
}

}  // namespace
