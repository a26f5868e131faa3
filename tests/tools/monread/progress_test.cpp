// The progress bar: when it is shown, what it says, and that it is redrawn seldom and erased
// at the end. A fake clock stands in for time and a pipe for the terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "progress.h"

namespace monread {
namespace {

TEST(Progress, ShownToATerminalReadingAFileUnlessToldOtherwise)
{
    struct Case {
        ProgressChoice choice;
        bool terminal, regular, shown;
    };
    const Case cases[] = {
        {ProgressChoice::automatic, true, true, true},
        {ProgressChoice::automatic, true, false, false},   // a pipe: no total to show
        {ProgressChoice::automatic, false, true, false},   // nobody watches
        {ProgressChoice::automatic, false, false, false},
        {ProgressChoice::forced, false, false, true},
        {ProgressChoice::forced, true, false, true},
        {ProgressChoice::off, true, true, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(progress_wanted(c.choice, c.terminal, c.regular), c.shown)
            << static_cast<int>(c.choice) << " " << c.terminal << " " << c.regular;
}

TEST(Progress, TextSaysDoneOfTotalRateAndTimeLeft)
{
    EXPECT_EQ(progress_text(25'000'000, 100'000'000, 2'500'000, 2.0),
              "[=====>              ]  25%  25.0 of 100.0 MB  1.25 M rows/s  0:06 left");
    EXPECT_EQ(progress_text(100, 100, 10, 1.0), "[====================] 100%  0.0 of 0.0 MB  10 rows/s  0:00 left");
    EXPECT_EQ(progress_text(0, 100, 0, 0.0), "[>                   ]   0%  0.0 of 0.0 MB  0 rows/s");
    // A file that grew while read shows no more than all of it.
    EXPECT_EQ(progress_text(200, 100, 10, 1.0).substr(0, 27), "[====================] 100%");
    // No total on a pipe: rows, bytes where they are counted, and the rate.
    EXPECT_EQ(progress_text(3'500'000, 0, 1500, 1.0), "1500 rows  3.5 MB  1.5 k rows/s");
    EXPECT_EQ(progress_text(0, 0, 1500, 1.0), "1500 rows  1.5 k rows/s");
    EXPECT_NE(progress_text(50, 100, 1, 7300.0).find("2:01:40 left"), std::string::npos);
}

double g_now = 0;
double fake_clock() { return g_now; }

std::string drain(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

TEST(Progress, RedrawnAFewTimesASecondAndErasedAtTheEnd)
{
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
    g_now = 100;
    {
        ProgressBar bar(fds[1], 1000, fake_clock);
        for (int i = 1; i <= 100; ++i) {  // a second of updates every 10 ms
            g_now = 100 + i * 0.01;
            bar.update(static_cast<std::uint64_t>(i) * 10, static_cast<std::uint64_t>(i));
        }
        EXPECT_EQ(bar.drawings(), 4u);  // 0.25, 0.5, 0.75, 1.0 s
        std::string drawn = drain(fds[0]);
        EXPECT_EQ(drawn.rfind("\r[=====>", 0), 0u) << drawn;
        EXPECT_EQ(drawn.find('\n'), std::string::npos);  // one line, drawn over itself

        bar.finish();
        std::string erased = drain(fds[0]);
        ASSERT_GE(erased.size(), 2u);
        EXPECT_EQ(erased.front(), '\r');
        EXPECT_EQ(erased.back(), '\r');
        EXPECT_EQ(erased.find_first_not_of(' ', 1), erased.size() - 1) << "blanks between the two";
        EXPECT_GE(erased.size() - 2, drawn.size() / 4 - 1);  // as wide as the bar was
        bar.finish();  // once erased, nothing more
        EXPECT_EQ(drain(fds[0]), "");
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(Progress, NeverDrawnNeverErased)
{
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
    g_now = 5;
    {
        ProgressBar bar(fds[1], 1000, fake_clock);
        bar.update(500, 5);  // too soon to draw
    }
    EXPECT_EQ(drain(fds[0]), "");
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
}  // namespace monread
