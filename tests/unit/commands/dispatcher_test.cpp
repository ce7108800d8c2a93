/*
 * Sends page commands through dispatch_command and checks the answer handed to the callback as
 * well as what the fake platform or the App's state recorded. A request carries the window label,
 * the page's URL, the command name and its arguments as JSON text, and the tests vary these to see
 * what is refused. Shell::call serves commands that answer before dispatch_command returns; the
 * print test dispatches for itself because its answer comes later. The table tests build a new
 * Shell for each case, since recorded effects add up within one.
 */
#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <vector>

#include "build_settings.h"
#include "commands/permissions.h"
#include "pages/file_drops.h"
#include "support/fake_platform.h"

namespace tallowmere {
namespace {

// Stands before app_page because globals of one file are initialised in the order they are
// defined, and app_page reads it.
const std::string domain(settings::service_domain);
const std::string app_page = "https://" + domain + "/schedules";

// platform is declared before app because members are initialised in that order and app is built
// from it. With two windows a test can tell whether a command acted on the one that called.
struct Shell {
    testing::FakePlatform platform;
    App app{platform, {}};
    Shell() {
        platform.add_window("main");
        platform.add_window("page-1");
    }
    // The answer, which every command but a held print gives before dispatch_command returns.
    CommandAnswer call(const std::string& name, const std::string& arguments,
                       std::optional<std::string> label = "main",
                       const std::string& page = app_page) {
        // A list and not a single value, so that a command answering twice is noticed. The
        // callback refers to this local and must have run by the time call returns, which is why a
        // held print cannot go through here.
        std::vector<CommandAnswer> answers;
        dispatch_command(app, {std::move(label), page, name, arguments},
                         [&](const CommandAnswer& answer) { answers.push_back(answer); });
        EXPECT_EQ(answers.size(), 1u) << name << " " << arguments;
        // front() on an empty list is undefined, so a missing answer becomes a default one once
        // the failure above is recorded.
        return answers.empty() ? CommandAnswer{} : answers.front();
    }
};

// An absent count, a null one and empty arguments are all accepted. A count must be a JSON integer
// that fits in 64 signed bits, so 9223372036854775807 passes and one more does not, and 3.0 and
// 3e0 fail although their value is whole. A title must be a string, a body may be null, and
// unknown keys are ignored. The arguments as a whole must be one JSON object in valid UTF-8 with
// nothing after it.
TEST(Dispatcher, ArgumentsAreTypedBeforeTheCommandRuns) {
    struct Case {
        std::string command, arguments;
        bool ok;
    } cases[] = {
        {"desktop_set_badge", R"({"count":3})", true},
        {"desktop_set_badge", R"({"count":null})", true},
        {"desktop_set_badge", R"({})", true},
        {"desktop_set_badge", "", true},
        {"desktop_set_badge", R"({"count":-9223372036854775808})", true},
        {"desktop_set_badge", R"({"count":9223372036854775807})", true},
        {"desktop_set_badge", R"({"count":9223372036854775808})", false},
        {"desktop_set_badge", R"({"count":2.5})", false},
        {"desktop_set_badge", R"({"count":3.0})", false},
        {"desktop_set_badge", R"({"count":3e0})", false},
        {"desktop_set_badge", R"({"count":"3"})", false},
        {"desktop_set_badge", R"({"count":true})", false},
        {"desktop_notify", R"({"title":"Shift swap"})", true},
        {"desktop_notify", R"({"title":"Shift swap","body":null,"extra":[1]})", true},
        {"desktop_notify", R"({"body":"x"})", false},
        {"desktop_notify", R"({"title":null})", false},
        {"desktop_notify", R"({"title":7})", false},
        {"desktop_notify", R"({"title":"t","body":{}})", false},
        {"desktop_remember", R"({"url":["https://x"]})", false},
        {"desktop_offline", R"([])", false},
        {"desktop_offline", R"("x")", false},
        {"desktop_offline", R"({"url":"x"} trailing)", false},
        {"desktop_offline", "{\"url\":\"\xff\"}", false},
        {"desktop_print", R"({"anything":1})", true},
    };
    for (const auto& c : cases) {
        Shell shell;
        const CommandAnswer answer = shell.call(c.command, c.arguments);
        EXPECT_EQ(answer.ok, c.ok) << c.command << " " << c.arguments << ": " << answer.text;
        if (answer.ok) {
            EXPECT_EQ(answer.text, "null");
        } else {
            EXPECT_FALSE(answer.text.empty());
            EXPECT_TRUE(shell.platform.badges.empty() && shell.platform.notifications.empty() &&
                        shell.platform.window("main")->navigations.empty())
                << "a rejected call changed something: " << c.arguments;
        }
    }
}

TEST(Dispatcher, ARefusedPageChangesNothing) {
    // The arguments are well formed, so that the page is the one reason left for a refusal.
    const char* calls[][2] = {
        {"desktop_notify", R"({"title":"x"})"},
        {"desktop_set_badge", R"({"count":4})"},
        {"desktop_remember", R"({"url":"https://example.com/schedules"})"},
        {"desktop_offline", R"({"url":"https://example.com/schedules"})"},
        {"desktop_open_external", R"({"url":"https://example.com/"})"},
        {"desktop_print", "{}"},
        {"desktop_titlebar_double_click", "{}"},
        {"window_start_drag", "{}"},
    };
    // The right host without TLS, a host that merely ends in the same letters, and a sign-in host.
    // The last literal is wrapped in std::string because the elements of a braced list in a
    // range-for must have one type.
    for (const std::string& page : {"http://" + domain + "/", "https://evil" + domain + "/",
                                    std::string("https://accounts.google.com/")}) {
        for (const auto& [name, arguments] : calls) {
            // The drag is the one command a sign-in page is given (below).
            if (page.starts_with("https://accounts.") && name == start_window_drag_command)
                continue;
            Shell shell;
            const CommandAnswer answer = shell.call(name, arguments, "main", page);
            EXPECT_FALSE(answer.ok) << name << " from " << page;
            EXPECT_EQ(answer.text, "This page may not use " + std::string(name) + ".");
            const auto& main = *shell.platform.window("main");
            // last_url covers desktop_remember, which leaves its mark in the App's state and not
            // on the platform.
            EXPECT_TRUE(shell.platform.notifications.empty() && shell.platform.badges.empty() &&
                        shell.platform.opened.empty() && main.navigations.empty() &&
                        main.printed == 0 && main.moves_begun == 0 && !main.maximized &&
                        !last_url(shell.app.state))
                << name << " from " << page;
        }
    }
}

// A sign-in page covers the whole window: its drag moves the window, and nothing else changes.
TEST(Dispatcher, ASignInPageMovesItsWindow) {
    Shell shell;
    const CommandAnswer answer = shell.call(std::string(start_window_drag_command), "{}", "main",
                                            "https://accounts.google.com/signin");
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.text, "null");
    const auto& main = *shell.platform.window("main");
    EXPECT_EQ(main.moves_begun, 1);
    EXPECT_TRUE(shell.platform.notifications.empty() && shell.platform.badges.empty() &&
                shell.platform.opened.empty() && main.navigations.empty() && main.printed == 0 &&
                !main.maximized && !last_url(shell.app.state));
}

// A print call is answered when printing is over, not when the dialog opens, and with what
// printing came to.
TEST(Dispatcher, APrintIsAnsweredWhenPrintingIsOver) {
    struct Case {
        std::optional<std::string> error;
        bool ok;
        std::string text;
    } cases[] = {
        {std::nullopt, true, "null"},
        {"Printer on fire", false, "Printer on fire"},
    };
    for (const auto& c : cases) {
        Shell shell;
        // With this set the fake keeps the print's callback in held_prints, as if the dialog were
        // still open.
        shell.platform.hold_prints = true;
        std::vector<CommandAnswer> answers;
        dispatch_command(shell.app, {"page-1", app_page, "desktop_print", "{}"},
                         [&](const CommandAnswer& answer) { answers.push_back(answer); });
        EXPECT_TRUE(answers.empty()) << "answered while the dialog is open";
        ASSERT_EQ(shell.platform.held_prints.size(), 1u);
        EXPECT_EQ(shell.platform.window("page-1")->printed, 1);
        // Running the kept callback ends the printing: no error gives ok and null, and an error
        // text becomes the answer's text unchanged.
        shell.platform.held_prints.front()(c.error);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].ok, c.ok);
        EXPECT_EQ(answers[0].text, c.text);
    }
}

// The one command whose answer is a value: the files of the window's last drag, to its page.
TEST(Dispatcher, TheDroppedFilesAreTheAnswerOfTheWindowThatSawTheDrag) {
    // The contents "hi" are aGk= in Base64, the form in which files travel in the JSON answer. The
    // drag is recorded for main, so page-1 gets an empty list, and its asking does not use up
    // main's files.
    Shell shell;
    shell.platform.files["/home/u/a.txt"] = "hi";
    handle_file_drag(shell.app, "main", {"/home/u/a.txt"});
    EXPECT_EQ(shell.call("desktop_dropped_files", "{}", "page-1").text, "[]");
    const auto answer = shell.call("desktop_dropped_files", "{}");
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.text, R"([{"data":"aGk=","name":"a.txt"}])");
    // Dragged again so that files are waiting when the other site's page asks; main's call after
    // it then shows that a refusal leaves them in place.
    handle_file_drag(shell.app, "main", {"/home/u/a.txt"});
    const auto foreign =
        shell.call("desktop_dropped_files", "{}", "main", "https://elsewhere.example/");
    EXPECT_FALSE(foreign.ok) << "another site's page gets nothing";
    EXPECT_EQ(shell.call("desktop_dropped_files", "{}").text, R"([{"data":"aGk=","name":"a.txt"}])")
        << "and takes nothing away";
}

TEST(Dispatcher, UnknownCommandsAndSendersThatAreNoWindow) {
    Shell shell;
    EXPECT_EQ(shell.call("desktop_quit", "{}").text, "There is no command named \"desktop_quit\".");
    EXPECT_FALSE(shell.call("desktop_quit", "{}").ok);
    // One argument text serves all these commands: it has the url and the count that some need,
    // and extra keys are ignored. What fails is the missing label.
    for (auto name :
         {"desktop_print", "desktop_offline", "desktop_remember", "desktop_set_badge",
          "desktop_titlebar_double_click", "window_start_drag", "desktop_dropped_files"}) {
        const auto answer = shell.call(name, R"({"url":"https://x/","count":1})", std::nullopt);
        EXPECT_FALSE(answer.ok) << name;
        EXPECT_NE(answer.text.find("page of a window"), std::string::npos) << answer.text;
    }
    // These two do not need to know the window.
    EXPECT_TRUE(shell.call("desktop_notify", R"({"title":"t"})", std::nullopt).ok);
    EXPECT_TRUE(
        shell.call("desktop_open_external", R"({"url":"mailto:a@b.example"})", std::nullopt).ok);
}

// A command in one table but not the other is either refused to every page or named to pages
// without anything to carry it out; each name once in each.
TEST(Dispatcher, CarriesOutExactlyTheCommandsThePermissionTableNames) {
    // Kept as a list beside the set because a set drops repeats: if the sizes differ, a name stood
    // there twice.
    const std::vector<std::string_view> dispatched = dispatched_commands();
    const std::set<std::string_view> dispatched_set(dispatched.begin(), dispatched.end());
    const std::set<std::string_view> permitted_set(page_commands.begin(), page_commands.end());
    EXPECT_EQ(dispatched_set.size(), dispatched.size()) << "a command twice in the dispatcher";
    EXPECT_EQ(permitted_set.size(), page_commands.size()) << "a command twice in the permissions";
    EXPECT_EQ(dispatched_set, permitted_set);
}

}  // namespace
}  // namespace tallowmere
