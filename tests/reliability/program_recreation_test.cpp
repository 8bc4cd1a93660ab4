// tests/reliability/program_recreation_test.cpp -- the real program switched by F1 again and again under Xvfb: it holds no more each time
#include "tests/support/program_run.h"
#include "tests/support/bmp_files.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/process_usage.h"

#include <X11/Xatom.h>
#include "tests/reliability/server_resources.h"

#include <X11/extensions/XRes.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <thread>
#include <vector>

namespace {

// The screen of the program's own display mode, so that fullscreen is a
// popup of the whole screen and F1 goes back and forth.
const int screenWidth = 800;
const int screenHeight = 600;

// A sanitized build compares no resident memory (residentMemoryIsMeaningful)
// and every other figure exactly, so that one switch more than the settled
// ones would show a growth there; its run has the sanitizers' checks of each
// switch besides.
const int switches = residentMemoryIsMeaningful ? 40 : 20;
// The first creations load the GL driver and fill its caches, and the memory
// the program holds rises for some eight of them; figures are compared from here on.
const int settlingSwitches = 8;
// Resident memory swings by about 2 MB from one switch to the next: the
// window's 800 x 600 back buffer is resident at some moments and not at
// others (measured over 33 switches: 116.6 or 118.6 MB, with no trend). That
// is more than a small leak adds per switch, so it is compared as the least
// over this many switches just after settling and this many at the end, so
// that a leak counts about 30 times.
const int residentWindowSwitches = 5;
// Samples of the descriptor count at each measurement, this far apart.
const int descriptorSamples = 10;
const int descriptorSampleMilliseconds = 100;

// Well below one more rendering context with its buffers (several MB).
const long residentGrowthAllowanceKilobytes = 3072;

// What the program holds at one moment: in its process and in the X server.
struct Holdings {
    long residentKilobytes = -1;
    int descriptors = -1;
    std::map<std::string, long> serverResources;  // by resource type: WINDOW, GLXContext, ...
};

long Least(const std::vector<long>& values) {
    return values.empty() ? -1 : *std::min_element(values.begin(), values.end());
}

std::string Describe(const Holdings& holdings) {
    std::string text = std::to_string(holdings.residentKilobytes) + " kB resident, " +
                       std::to_string(holdings.descriptors) + " descriptors;";
    for (const auto& [type, count] : holdings.serverResources) text += " " + type + " " + std::to_string(count);
    return text;
}

// Counts the opens of the files in one folder, by file name. The loader maps
// a picture rather than reading it, which inotify does not see; every
// creation opens each picture twice: to check that it opens, then to map it.
// Closes are watched too, or inotify would fold the second open into the first.
class FileWatch {
public:
    explicit FileWatch(const std::string& folder) {
        descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (descriptor >= 0) inotify_add_watch(descriptor, folder.c_str(), IN_OPEN | IN_CLOSE_NOWRITE);
    }
    ~FileWatch() {
        if (descriptor >= 0) close(descriptor);
    }
    bool Ready() const { return descriptor >= 0; }
    // Takes the events that have come in; opened[name] is how often the file was opened.
    void Take(std::map<std::string, int>& opened) {
        alignas(inotify_event) char buffer[16384];
        ssize_t got;
        while ((got = ::read(descriptor, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + got;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
                std::string name = event->len > 0 ? event->name : "";
                if (event->mask & IN_OPEN) ++opened[name];
                at += sizeof(inotify_event) + event->len;
            }
        }
    }

private:
    int descriptor = -1;
};

class ProgramRecreation : public ProgramRun {
protected:
    void SetUp() override {
        // A private copy of the pictures: only this program's reads are seen.
        folder = MakeScratchFolderWithPictures("reliability");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override {
        ProgramRun::TearDown();
        RemoveScratchFolder(folder);
    }

    // Waits for a render window other than previous; fails the test when none comes.
    ScreenWindow AwaitNewRenderWindow(Window previous) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(reactionSeconds);
        do {
            for (const ScreenWindow& window : ListWindows(display))
                if (window.name == windowTitle && window.id != previous) return window;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        ADD_FAILURE() << "no new render window after F1";
        return ScreenWindow();
    }

    // Waits until both pictures have been checked and loaded since the last call.
    bool AwaitPicturesRead(FileWatch& watch) {
        const int opensPerLoad = 2;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(reactionSeconds);
        std::map<std::string, int> opened;
        for (;;) {
            watch.Take(opened);
            if (opened["font.bmp"] >= opensPerLoad && opened["textura.bmp"] >= opensPerLoad) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // The fewest descriptors the program holds over a short while. Libraries
    // under it open some for a moment of their own around a window's creation
    // (a helper process's pipe, a cache file written behind), and a sample
    // can meet one; what a switch leaves behind shows in every sample.
    int SteadyDescriptorCount() {
        int fewest = OpenDescriptorCount(program);
        for (int sample = 1; sample < descriptorSamples; ++sample) {
            std::this_thread::sleep_for(std::chrono::milliseconds(descriptorSampleMilliseconds));
            int count = OpenDescriptorCount(program);
            if (count >= 0 && (fewest < 0 || count < fewest)) fewest = count;
        }
        return fewest;
    }

    Holdings Measure(const ScreenWindow& window) {
        Holdings holdings;
        holdings.residentKilobytes = ResidentKilobytes(program);
        holdings.descriptors = SteadyDescriptorCount();
        holdings.serverResources = ServerResources(display, window.id);
        return holdings;
    }

    std::string folder;
};

TEST_F(ProgramRecreation, RepeatedSwitchesHoldNoMoreMemoryDescriptorsWindowsOrContexts) {
    FileWatch watch(folder + "/data");
    ASSERT_TRUE(watch.Ready());
    int eventBase = 0, errorBase = 0;
    ASSERT_NO_FATAL_FAILURE(Launch(screenWidth, screenHeight, folder));
    ASSERT_TRUE(XResQueryExtension(display, &eventBase, &errorBase)) << "the X server has no X-Resource extension";

    ScreenWindow window = StartWindowed();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(AwaitPicturesRead(watch)) << "the first start did not read both pictures";
    Holdings settled, last;
    std::vector<long> settledResident, lastResident;

    for (int done = 1; done <= switches; ++done) {
        SCOPED_TRACE("switch " + std::to_string(done));
        FocusRenderWindow(window);
        ASSERT_TRUE(TapUntilGone(XK_F1, window.id)) << "F1 did not take the window down";
        window = AwaitNewRenderWindow(window.id);
        ASSERT_FALSE(HasFailure());
        // Every creation reads both pictures again.
        ASSERT_TRUE(AwaitPicturesRead(watch)) << "the pictures were not read again";
        // One window, of the mode after this switch.
        EXPECT_EQ(window.width, screenWidth);
        EXPECT_EQ(window.height, screenHeight);

        if (done == settlingSwitches) settled = Measure(window);
        if (done == switches) last = Measure(window);
        if (done >= settlingSwitches && done < settlingSwitches + residentWindowSwitches)
            settledResident.push_back(ResidentKilobytes(program));
        if (done > switches - residentWindowSwitches) lastResident.push_back(ResidentKilobytes(program));
    }
    std::cout << "after " << settlingSwitches << " switches: " << Describe(settled) << "\n"
              << "after " << switches << " switches: " << Describe(last) << "\n";

    long settledLeast = Least(settledResident), lastLeast = Least(lastResident);
    std::cout << "least resident memory: " << settledLeast << " kB over switches " << settlingSwitches << " to "
              << settlingSwitches + residentWindowSwitches - 1 << ", " << lastLeast << " kB over the last "
              << residentWindowSwitches << "\n";
    ASSERT_GT(settledLeast, 0);
    ASSERT_GT(lastLeast, 0);
    if (residentMemoryIsMeaningful) {
        EXPECT_LE(lastLeast - settledLeast, residentGrowthAllowanceKilobytes);
    }
    EXPECT_EQ(last.descriptors, settled.descriptors);
    // Exactly one GL context and one window.
    EXPECT_EQ(last.serverResources["GLXContext"], 1);
    EXPECT_EQ(last.serverResources["WINDOW"], 1);
    // Mesa's software presentation holds one shared-memory image for the
    // window while frames are being shown, made with the first frame. Every
    // other kind of X resource, colormaps among them, stays as it was.
    EXPECT_LE(last.serverResources["ShmSeg"], 1);
    last.serverResources.erase("ShmSeg");
    settled.serverResources.erase("ShmSeg");
    EXPECT_EQ(last.serverResources, settled.serverResources);

    EXPECT_EQ(EndWithEscape(), 0);
}

}  // namespace
