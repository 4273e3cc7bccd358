#pragma once
// The fixture of a test that writes messages: the shell at home (ShellAtHomeTest)
// with the phone's mail composer in its device, the stand-in that sends at once
// what Send hands it, and text typed key by key as a person types it; the texts
// the message store received.
#include "tests/shell/process/ShellAtHomeTest.h"

#include "platform/pim/MessageDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace shelltest {

// The texts to an address the device's message store holds (UTF-16, as typed),
// oldest first.
inline std::vector<std::u16string> StoredTextsTo(const std::string &deviceRoot, const std::string &address)
{
    namespace db = platform::pim::messagedb;
    std::vector<std::u16string> texts;
    sqlite3 *store = db::OpenExisting(deviceRoot);
    if (!store)
        return texts;
    {
        db::Statement rows(store, "SELECT m.subject FROM messages m JOIN recipients r ON r.message = m.id"
                                  " WHERE r.address = ? ORDER BY m.id");
        rows.Bind(1, std::string_view(address));
        while (rows.Step())
            texts.emplace_back(rows.Text(0));
    }
    sqlite3_close(store);
    return texts;
}

class ComposerAtHomeTest : public ShellAtHomeTest {
protected:
    // A fixture that adds to this calls it first and stops on HasFatalFailure().
    void SetUp() override
    {
        ShellAtHomeTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(shell.RunDevice({"mail", "composer", TRELIN_COMPOSER_PROGRAM}), 0) << shell.InstanceLog();
    }

    // Types the text key by key: a capital with Shift, "+" as Shift and "=".
    void Type(const std::string &text)
    {
        for (char c : text) {
            std::string key(1, c);
            if (c == ' ')
                key = "space";
            else if (c >= 'A' && c <= 'Z')
                key = "Shift_L+" + std::string(1, char(c - 'A' + 'a'));
            else if (c == '+')
                key = "Shift_L+equal";
            ASSERT_EQ(shell.Key(key), 0) << key;
        }
    }
};

// Where a person taps on the way to and on the compose page (the 480 x 536 page):
// home's People and Messages, the first favourite (Ana Moreira), her contact page's
// Text; the messaging page's New text; the compose page's text, Send and status;
// the softkeys' Back and Home.
namespace composeplaces {
constexpr int kPeopleX = 127, kPeopleY = 374;
constexpr int kMessagesX = 240, kMessagesY = 262;
constexpr int kFirstTileX = 16 + 70, kFirstTileY = 56 + 130;
constexpr int kTextX = 412, kTextY = 486;
constexpr int kNewTextX = 240, kNewTextY = 494;
constexpr int kSendX = 314, kSendY = 378;
constexpr int kBackSoftkeyX = 60, kHomeSoftkeyX = 360;
const Area kComposeText{36, 118, 408, 128};
const Area kComposeStatus{24, 416, 432, 80};
} // namespace composeplaces

} // namespace shelltest
