/*
 * Decodes a list of picture files ahead of use on background threads and leaves the results in
 * PreparedPictures for ImageDecoder to take. start replaces any running set, keeping only readable
 * regular files with distinct real names, and launches the threads. Each thread takes the next
 * queued entry and decodes it outside the lock, but no more than held pictures may be decoding or
 * decoded and unclaimed at once. waitFor, called before a picture is decoded in place, claims an
 * entry that is still queued or waits for one being decoded. stop joins the threads and forgets
 * prepared pictures nobody claimed; the picture decoder can also reach it through
 * releaseForBudget.
 */
#include <Halix/Gpu/PicturesAhead.h>

#include <Halix/Gpu/PreparedPictures.h>
#include <Halix/Image/PictureDecoder.h>
#include <Halix/System/FileIdentity.h>
#include <Halix/System/FileReader.h>
#include <Halix/System/UsableCores.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Halix {

namespace {

// A worker decodes only Queued entries. LeftToUser marks an entry waitFor claimed before any
// worker took it, and Used marks a Ready picture that waitFor claimed.
enum class State
{
    Queued,
    Decoding,
    Ready,
    Failed,
    LeftToUser,
    Used
};

struct Entry
{
    UString path;
    std::string realName;
    State state = State::Queued;
};

struct Run
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Entry> entries;
    size_t next = 0;
    int busy = 0; // decoding, or decoded and not asked for
    // The cap on busy, kept at 1 or more by start.
    int held = 1;
    int maxSide = 0;
    bool stopping = false;
    std::vector<std::thread> threads;
};

// Serialises start and stop; the run they make is read under its own lock.
std::mutex control;
Run* running = nullptr;
// Lets waitFor return without taking control when nothing is running.
std::atomic<bool> active{false};

void work(Run& run)
{
    PictureDecoder::setDecodingAheadOnThisThread(true);
    std::unique_lock<std::mutex> guard(run.lock);
    for (;;) {
        // Waits for room under held or for a reason to quit; a worker also exits once every entry
        // has been handed out, even if there is room.
        run.changed.wait(guard, [&] { return run.stopping || run.next >= run.entries.size() || run.busy < run.held; });
        if (run.stopping || run.next >= run.entries.size()) {
            return;
        }
        Entry& entry = run.entries[run.next++];
        // Entries already claimed through waitFor are skipped.
        if (entry.state != State::Queued) {
            continue;
        }
        entry.state = State::Decoding;
        ++run.busy;
        const int maxSide = run.maxSide;
        bool decoded = false;
        try {
            const UString path = entry.path;
            // The lock is released for the decode so waitFor and the other workers are not held
            // up; the path is copied while the lock is still held.
            guard.unlock();
            decoded = PreparedPictures::prepare(path, maxSide, false);
        } catch (...) {
            // Out of memory, say: the part decodes the picture itself and reports what it meets.
        }
        // If copying the path threw, the lock was never released; otherwise it is taken back here.
        if (!guard.owns_lock()) {
            guard.lock();
        }
        entry.state = decoded ? State::Ready : State::Failed;
        // A failed decode holds nothing, so its slot is freed at once; a ready picture stays
        // counted until waitFor claims it.
        if (!decoded) {
            --run.busy;
        }
        run.changed.notify_all();
    }
}

bool stopRunning()
{
    if (running == nullptr) {
        return false;
    }
    // Cleared first, so new waitFor calls return without waiting on control.
    active = false;
    {
        const std::lock_guard<std::mutex> guard(running->lock);
        running->stopping = true;
    }
    running->changed.notify_all();
    for (std::thread& thread : running->threads) {
        thread.join();
    }
    for (const Entry& entry : running->entries) {
        // Pictures that were decoded but never claimed are dropped from PreparedPictures.
        if (entry.state == State::Ready) {
            PreparedPictures::forget(entry.path);
        }
    }
    delete running;
    running = nullptr;
    return true;
}

bool releaseForBudget()
{
    return PicturesAhead::stop();
}

} // namespace

void PicturesAhead::start(const std::vector<UString>& paths, int maxSide, int threads, int held)
{
    const std::lock_guard<std::mutex> guard(control);
    stopRunning();
    auto* run = new Run();
    run->maxSide = maxSide;
    // A held value below 1 becomes 1, so a worker can always take an entry.
    run->held = std::max(1, held);
    for (const UString& path : paths) {
        FileIdentity identity;
        // A path whose realName matches an earlier entry is dropped, as is one whose identity
        // cannot be read or that is not a regular file.
        if (FileIdentity::read(path, identity) && FileReader::getKind(path) == FileReader::Kind::RegularFile &&
            std::none_of(run->entries.begin(), run->entries.end(),
                         [&](const Entry& entry) { return entry.realName == identity.realName; })) {
            run->entries.push_back(Entry{path, identity.realName});
        }
    }
    // With no usable file nothing is started, and any earlier run stays stopped.
    if (run->entries.empty()) {
        delete run;
        return;
    }
    // Registers releaseForBudget with the picture decoder, which can then stop this run through
    // PicturesAhead::stop.
    PictureDecoder::setAheadRelease(&releaseForBudget);
    running = run;
    active = true;
    try {
        // A threads value below 1 still starts one thread.
        for (int i = 0; i < std::max(1, threads); ++i) {
            run->threads.emplace_back([run] { work(*run); });
        }
    } catch (...) {
        // No thread to be had (or no memory for one): the pictures are decoded where they are used.
        stopRunning();
    }
}

void PicturesAhead::waitFor(const UString& path)
{
    if (!active.load()) {
        return;
    }
    FileIdentity identity;
    if (!FileIdentity::read(path, identity)) {
        return;
    }
    // Holding control keeps the run from being stopped and deleted while this waits.
    const std::lock_guard<std::mutex> guard(control);
    if (running == nullptr) {
        return;
    }
    Run& run = *running;
    std::unique_lock<std::mutex> lock(run.lock);
    for (Entry& entry : run.entries) {
        if (entry.realName != identity.realName) {
            continue;
        }
        // A queued entry is claimed so that no worker decodes it; the caller then decodes the file
        // itself.
        if (entry.state == State::Queued) {
            entry.state = State::LeftToUser;
        }
        // Waits only while a worker is decoding this entry; in any other state it goes on at once.
        run.changed.wait(lock, [&] { return entry.state != State::Decoding; });
        if (entry.state == State::Ready) {
            entry.state = State::Used;
            // Claiming a ready picture frees a slot under held, so waiting workers are woken.
            --run.busy;
            run.changed.notify_all();
        }
        return;
    }
}

bool PicturesAhead::stop()
{
    const std::lock_guard<std::mutex> guard(control);
    return stopRunning();
}

int PicturesAhead::getThreadsBeside()
{
    // Once a processor beside it is free, the one of the thread making the demo counts too: that
    // thread mostly waits for the picture it needs next, being decoded ahead, or uploads one.
    const int beside = UsableCores::getIdle();
    // One idle core gives 2, two or more give 3, and none gives 0.
    return beside > 0 ? std::min(beside + 1, 3) : 0;
}

} // namespace Halix
