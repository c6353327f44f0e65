// The install page's progress bar follows the bodies that the window's HTTP client reads.

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include "support/BarRecorder.h"
#include "support/LoopbackPeer.h"
#include "support/WizardFixture.h"
#include "system/WideText.h"

namespace vel {
namespace {

using web::test::LoopbackPeer;

using test::BarState;

class ProgressTest : public test::WizardFixture {
protected:
    // The bar on screen, as during an installation run.
    void SetUp() override {
        Start();
        form->installPage->Show();
        form->progressPanel->Show();
    }

    // Fetches one response through the window's client and records the bar after each event.
    std::vector<BarState> Fetch(const std::string& response) {
        LoopbackPeer peer({LoopbackPeer::Script().Request().Respond(response).Hangup()});
        form->client.proxy.host = "127.0.0.1";
        form->client.proxy.port = peer.Port();
        const test::BarRecorder bar(*form);
        std::vector<std::uint8_t> body;
        form->client.Get("http://files.vel-zapis.ru/upload/vel_client.exe?42", body);
        return bar.States();
    }
};

TEST_F(ProgressTest, BarFillsWithAnAnnouncedBodyAndEmptiesAtItsEnd) {
    const int size = 3 * 1024 * 1024;
    const auto states =
        Fetch("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n" + std::string(size, 'x'));
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), (BarState{size, 0})) << "begin sets the maximum to the length";
    for (size_t i = 1; i + 1 < states.size(); ++i) {
        EXPECT_EQ(states[i].max, size);
        EXPECT_GT(states[i].position, states[i - 1].position) << "position is a running total";
        EXPECT_LE(states[i].position - states[i - 1].position, 32768) << "one block at a time";
    }
    EXPECT_EQ(states[states.size() - 2].position, size) << "full with the last block";
    EXPECT_EQ(states.back(), (BarState{size, 0})) << "empty again, maximum kept";
}

TEST_F(ProgressTest, ChunkedBodyFillsTheBarOncePerChunk) {
    const auto states = Fetch(
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
        "a\r\n0123456789\r\n4\r\nabcd\r\n0\r\n\r\n");
    const std::vector<BarState> expected = {
        {10, 0}, {10, 10}, {10, 0},  // first chunk
        {4, 0},  {4, 4},   {4, 0},   // second chunk
    };
    EXPECT_EQ(states, expected);
}

TEST_F(ProgressTest, BodyReadToCloseLeavesTheBarEmpty) {
    const auto states = Fetch("HTTP/1.1 200 OK\r\n\r\n" + std::string(100000, 'y'));
    ASSERT_FALSE(states.empty());
    for (const auto& state : states) EXPECT_EQ(state, (BarState{0, 0}));
}

// What "Установить" and the client's benchmark fetch packages in: for its length the window is
// kept alive while the client waits and the system's bar is told its position only when the
// screen's turn comes (a package's end); each package is named on the panel as it starts.
TEST_F(ProgressTest, ADownloadDisplayHoldsTheBarAndKeepsTheWindowAliveForItsLength) {
    ui::ProgressBar& bar = *form->progressBar;
    const auto shown = [&] { return SendMessageW(bar.Handle(), PBM_GETPOS, 0, 0); };
    bar.SetMax(100);
    form->progressPanel->Hide();
    {
        WizardWindow::DownloadDisplay downloads(*form);
        EXPECT_TRUE(form->client.onWait);
        downloads.PackageStarts(kServiceProgram);
        EXPECT_TRUE(form->progressPanel->Visible());
        EXPECT_EQ(form->progressStatusLabel->Text(), Widen(StatusText(kServiceProgram)));
        bar.SetPosition(40);
        EXPECT_EQ(shown(), 0) << "held: not drawn per block";
        downloads.PackageEnds(kServiceProgram);
        EXPECT_EQ(shown(), 40) << "shown as the package ends";
        bar.SetPosition(70);
        EXPECT_EQ(shown(), 40);
    }
    EXPECT_EQ(shown(), 70) << "let go, the bar shows where it stands";
    EXPECT_FALSE(form->client.onWait);
    bar.SetPosition(90);
    EXPECT_EQ(shown(), 90);
}

// Pixels of the bar's middle row that the system's control draws in its fill colour.
int FilledPixels(HWND bar) {
    RECT client;
    GetClientRect(bar, &client);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(bar, WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT | PRF_ERASEBKGND);
    int filled = 0;
    for (int x = 0; x < client.right; ++x) {
        if (GetPixel(dc, x, client.bottom / 2) == GetSysColor(COLOR_HIGHLIGHT)) ++filled;
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return filled;
}

// The bar as drawn never shows more than its position says: a maximum below zero is an
// empty bar, as a maximum of zero is.
TEST_F(ProgressTest, BarDrawsWhatItsPositionSays) {
    struct Case {
        int max;
        int position;
        int shownPosition;
        bool filled;
    };
    const Case cases[] = {
        {100, 100, 100, true}, {-10, 0, 0, false}, {100, 50, 50, true}, {-10, 5, 0, false},
        {-1, -1, 0, false},    {0, 7, 0, false},   {10, 20, 10, true},  {-10, -20, 0, false},
    };
    ui::ProgressBar& bar = *form->progressBar;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "maximum " << c.max << ", position " << c.position);
        bar.SetMax(c.max);
        bar.SetPosition(c.position);
        EXPECT_EQ(bar.Position(), c.shownPosition);
        EXPECT_EQ(FilledPixels(bar.Handle()) > 0, c.filled);
    }
}

}  // namespace
}  // namespace vel
