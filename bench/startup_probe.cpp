// Start-up and keystroke benchmark for X11 programs, run by bench/startup.
//
// On a private Xvfb it starts each program in turn, round after round
// (A B C A B C ...), and takes from a clock read just before the exec:
//  - first paint: the first DamageNotify on any window the program created;
//  - last paint: the last DamageNotify in the second after the first paint;
//  - RSS: VmRSS of the process one second after the first paint.
// It then starts the first program once more, clicks into one of its fields
// and measures, for each synthetic key press, the time from the XTest request
// to the next DamageNotify of the window.
//
// Every process it starts is ended by its pid, on success, on error and on
// SIGINT/SIGTERM, and every wait has a deadline.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Nanos = long long;
constexpr Nanos kMs = 1'000'000;
constexpr Nanos kSecond = 1000 * kMs;
// Long enough for a cold start on a loaded two-core machine; a program that
// has not painted by then is broken, not slow.
constexpr Nanos kPaintTimeout = 20 * kSecond;
constexpr Nanos kKeyTimeout = 2 * kSecond;
// A key is sent only after the window has been still this long, so that each
// measured damage belongs to the key just sent.
constexpr Nanos kQuiet = 40 * kMs;

Nanos now()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * kSecond + ts.tv_nsec;
}

// The processes to end if a signal arrives; only async-signal-safe calls
// touch them in the handler.
volatile sig_atomic_t g_xvfb = 0;
volatile sig_atomic_t g_program = 0;

void onSignal(int)
{
    if (g_program > 0)
        kill(g_program, SIGKILL);
    if (g_xvfb > 0)
        kill(g_xvfb, SIGTERM);
    _exit(130);
}

// Ends a process started here: a polite SIGTERM, then SIGKILL if it is still
// there after three seconds.
void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (const Nanos deadline = now() + 3 * kSecond; now() < deadline;) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(5000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool exited(pid_t pid)
{
    return waitpid(pid, nullptr, WNOHANG) == pid;
}

// Starts args[0], found on PATH, with stdout and stderr appended to log.
pid_t spawn(const std::vector<std::string>& args, char* const* envp, const std::string& log)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(
        &actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(rc));
    return pid;
}

// Lets Xvfb pick a free display itself (-displayfd) rather than guessing one
// that another server might take in between. The pipe's write end reaches
// Xvfb because it is not close-on-exec.
int startXvfb(const std::string& log)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    g_xvfb = spawn({ "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                       "-nolisten", "tcp", "-noreset" },
        environ, log);
    close(fds[1]);
    std::string number;
    for (const Nanos deadline = now() + 15 * kSecond; number.empty() || number.back() != '\n';) {
        const Nanos left = deadline - now();
        pollfd pfd { fds[0], POLLIN, 0 };
        if (left <= 0 || poll(&pfd, 1, static_cast<int>(left / kMs) + 1) <= 0)
            throw std::runtime_error("Xvfb did not report a display within 15 s (see " + log + ")");
        char c = 0;
        if (read(fds[0], &c, 1) != 1)
            throw std::runtime_error("Xvfb exited at start (see " + log + ")");
        number += c;
    }
    close(fds[0]);
    return std::stoi(number);
}

int ignoreXError(Display*, XErrorEvent*)
{
    // Windows of a program come and go while they are being watched; a
    // request on one that is already gone is expected and harmless.
    return 0;
}

// Xlib exits the process when the connection breaks; take the program along.
int onXConnectionLost(Display*)
{
    if (g_program > 0)
        kill(g_program, SIGKILL);
    std::fprintf(stderr, "startup_probe: lost the connection to Xvfb\n");
    _exit(1);
}

struct Percentiles {
    double p50, p90, p99, max;
};

// Nearest-rank percentiles.
Percentiles percentiles(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    auto rank = [&](double p) { return v[static_cast<std::size_t>(std::ceil(p * v.size())) - 1]; };
    return { rank(0.50), rank(0.90), rank(0.99), v.back() };
}

long rssKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    throw std::runtime_error("no VmRSS for pid " + std::to_string(pid));
}

class Screen {
public:
    Screen(int display, const std::string& log)
        : log_(log)
    {
        name_ = ":" + std::to_string(display);
        dpy_ = XOpenDisplay(name_.c_str());
        if (!dpy_)
            throw std::runtime_error("cannot open display " + name_);
        XSetErrorHandler(ignoreXError);
        XSetIOErrorHandler(onXConnectionLost);
        int error = 0;
        int major = 0;
        int minor = 0;
        if (!XDamageQueryExtension(dpy_, &damageEvent_, &error))
            throw std::runtime_error("the X server has no DAMAGE extension");
        if (!XTestQueryExtension(dpy_, &error, &error, &major, &minor))
            throw std::runtime_error("the X server has no XTEST extension");
        root_ = DefaultRootWindow(dpy_);
        XSelectInput(dpy_, root_, SubstructureNotifyMask);
        XSync(dpy_, False);

        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0
                && entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
                env_.push_back(entry);
        }
        env_.push_back("DISPLAY=" + name_);
        env_.push_back("QT_QPA_PLATFORM=xcb");
        for (auto& entry : env_)
            envp_.push_back(entry.data());
        envp_.push_back(nullptr);
    }
    ~Screen() { XCloseDisplay(dpy_); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    struct Start {
        double firstPaintMs, lastPaintMs, rssMiB;
    };

    // One cold start, measured and ended.
    Start measureStart(const std::string& path)
    {
        launch(path);
        const Nanos oneSecondOn = firstPaint_ + kSecond;
        pumpUntil(oneSecondOn, [] { return false; });
        const double rss = rssKiB(pid_) / 1024.0;
        const Start start { (firstPaint_ - started_) / double(kMs), (lastPaint_ - started_) / double(kMs),
            rss };
        end();
        return start;
    }

    // Clicks at (x, y) in the program's top-level window, y counted up from
    // its bottom edge when negative, then times each key press to the next
    // damage.
    std::vector<double> measureKeys(const std::string& path, int x, int y, int count)
    {
        launch(path);
        pumpUntil(firstPaint_ + kSecond, [] { return false; });

        XWindowAttributes attributes {};
        if (!top_ || !XGetWindowAttributes(dpy_, top_, &attributes))
            throw std::runtime_error(path + " mapped no top-level window");
        int rootX = 0;
        int rootY = 0;
        Window child = 0;
        XTranslateCoordinates(dpy_, top_, root_, 0, 0, &rootX, &rootY, &child);
        // With no window manager here, the focus has to be given by hand.
        XSetInputFocus(dpy_, top_, RevertToPointerRoot, CurrentTime);
        XTestFakeMotionEvent(dpy_, -1, rootX + x, rootY + (y < 0 ? attributes.height + y : y), CurrentTime);
        XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
        tap(XK_End);

        std::vector<double> latencies;
        for (int i = 0; i < count; ++i) {
            // Digits 2..9 typed after the field's text, each taken back by
            // BackSpace: every key changes the field, and the field never
            // reaches its length limit.
            const KeySym key = i % 2 == 0 ? XK_2 + (i / 2) % 8 : XK_BackSpace;
            const KeyCode code = XKeysymToKeycode(dpy_, key);
            waitQuiet();
            Nanos damaged = 0;
            const Nanos sent = now();
            XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
            XFlush(dpy_);
            pumpUntil(sent + kKeyTimeout, [&] {
                if (lastPaint_ >= sent)
                    damaged = lastPaint_;
                return damaged != 0;
            });
            XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
            XFlush(dpy_);
            if (!damaged) {
                end();
                throw std::runtime_error("no repaint within 2 s of key " + std::to_string(i)
                    + ": did the click at the given point focus an edit?");
            }
            latencies.push_back((damaged - sent) / double(kMs));
        }
        end();
        return latencies;
    }

private:
    void launch(const std::string& path)
    {
        drain();
        watched_.clear();
        top_ = 0;
        firstPaint_ = lastPaint_ = 0;
        started_ = now();
        pid_ = spawn({ path }, envp_.data(), log_);
        g_program = pid_;
        pumpUntil(started_ + kPaintTimeout, [&] { return firstPaint_ != 0 || exited(pid_); });
        if (!firstPaint_) {
            const bool gone = exited(pid_);
            end();
            throw std::runtime_error(path
                + (gone ? " exited before it painted" : " did not paint within 20 s") + " (see " + log_
                + ")");
        }
    }

    void end()
    {
        stop(pid_);
        g_program = 0;
        pid_ = 0;
        // Let the server tear down the windows before the next start.
        XSync(dpy_, False);
        usleep(100'000);
        drain();
    }

    void tap(KeySym key)
    {
        const KeyCode code = XKeysymToKeycode(dpy_, key);
        XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
        XFlush(dpy_);
    }

    void waitQuiet()
    {
        const Nanos deadline = now() + kSecond;
        while (now() < deadline) {
            const Nanos before = lastPaint_;
            pumpUntil(now() + kQuiet, [] { return false; });
            if (lastPaint_ == before)
                return;
        }
    }

    // Selects for the program's new subwindows and damage on this window and
    // on all its existing descendants; painting cannot start before a window
    // is mapped, and creation is reported before mapping, so none is missed.
    void watch(Window window)
    {
        if (!watched_.insert(window).second)
            return;
        XSelectInput(dpy_, window, SubstructureNotifyMask);
        XDamageCreate(dpy_, window, XDamageReportRawRectangles);
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(dpy_, window, &rootReturn, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i)
                watch(children[i]);
            XFree(children);
        }
    }

    void handle(const XEvent& event, Nanos at)
    {
        if (event.type == CreateNotify) {
            watch(event.xcreatewindow.window);
        } else if (event.type == MapNotify) {
            if (event.xmap.event == root_ && !top_)
                top_ = event.xmap.window;
        } else if (event.type == damageEvent_ + XDamageNotify) {
            if (!firstPaint_)
                firstPaint_ = at;
            lastPaint_ = at;
        }
    }

    // Handles events until `done` holds or the deadline passes. Events read
    // in one batch are stamped with the time the batch became readable.
    template <typename Done> void pumpUntil(Nanos deadline, Done done)
    {
        for (;;) {
            const Nanos at = now();
            while (XPending(dpy_)) {
                XEvent event;
                XNextEvent(dpy_, &event);
                handle(event, at);
            }
            if (done() || now() >= deadline)
                return;
            pollfd pfd { ConnectionNumber(dpy_), POLLIN, 0 };
            const int waitMs = static_cast<int>(std::min<Nanos>((deadline - now()) / kMs + 1, 50));
            poll(&pfd, 1, waitMs);
        }
    }

    void drain()
    {
        XSync(dpy_, False);
        while (XPending(dpy_)) {
            XEvent event;
            XNextEvent(dpy_, &event);
        }
    }

    std::string log_;
    std::string name_;
    Display* dpy_ = nullptr;
    Window root_ = 0;
    int damageEvent_ = 0;
    std::vector<std::string> env_;
    std::vector<char*> envp_;

    pid_t pid_ = 0;
    Nanos started_ = 0;
    Nanos firstPaint_ = 0;
    Nanos lastPaint_ = 0;
    Window top_ = 0;
    std::set<Window> watched_;
};

struct Program {
    std::string name, path;
    std::vector<double> firstPaint, lastPaint, rss;
};

struct Options {
    int runs = 15;
    int warmup = 2;
    int keys = 200;
    int clickX = 0;
    int clickY = 0;
    std::string log = "/dev/null";
    std::vector<Program> programs;
};

[[noreturn]] void usage()
{
    std::fprintf(stderr,
        "usage: startup_probe [--runs N] [--warmup N] [--keys N] [--click X,Y] [--log FILE]\n"
        "                     NAME=PROGRAM NAME=PROGRAM NAME=PROGRAM\n"
        "The first program is the one under test, the second the toolkit's floor, the\n"
        "third a lean X program. Keys are typed into the first at the clicked point;\n"
        "a negative Y counts up from the bottom edge of its window.\n");
    std::exit(2);
}

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--runs" && hasValue)
            o.runs = std::atoi(argv[++i]);
        else if (arg == "--warmup" && hasValue)
            o.warmup = std::atoi(argv[++i]);
        else if (arg == "--keys" && hasValue)
            o.keys = std::atoi(argv[++i]);
        else if (arg == "--click" && hasValue && std::sscanf(argv[++i], "%d,%d", &o.clickX, &o.clickY) == 2)
            continue;
        else if (arg == "--log" && hasValue)
            o.log = argv[++i];
        else if (const auto eq = arg.find('='); eq != std::string::npos && eq > 0)
            o.programs.push_back({ arg.substr(0, eq), arg.substr(eq + 1), {}, {}, {} });
        else
            usage();
    }
    if (o.programs.size() != 3 || o.runs < 1 || o.warmup < 0 || o.keys < 1)
        usage();
    return o;
}

void measureAndReport(Screen& screen, Options& o)
{
    auto& programs = o.programs;
    for (int round = 0; round < o.warmup + o.runs; ++round) {
        for (auto& p : programs) {
            const auto start = screen.measureStart(p.path);
            if (round < o.warmup)
                continue;
            p.firstPaint.push_back(start.firstPaintMs);
            p.lastPaint.push_back(start.lastPaintMs);
            p.rss.push_back(start.rssMiB);
        }
    }

    std::printf("\nStart-up: exec to paint (ms), resident memory 1 s after first paint (MiB); %d runs each\n",
        o.runs);
    std::printf("%-22s %10s %10s %10s %10s\n", "program", "first p50", "first p90", "last p50", "RSS p50");
    std::vector<double> first;
    std::vector<double> rss;
    for (const auto& p : programs) {
        const auto paint = percentiles(p.firstPaint);
        first.push_back(paint.p50);
        rss.push_back(percentiles(p.rss).p50);
        std::printf("%-22s %10.1f %10.1f %10.1f %10.1f\n", p.name.c_str(), paint.p50, paint.p90,
            percentiles(p.lastPaint).p50, rss.back());
    }
    for (std::size_t i = 1; i < programs.size(); ++i)
        std::printf("ratio %s / %s: first paint %.2f, RSS %.2f\n", programs[0].name.c_str(),
            programs[i].name.c_str(), first[0] / first[i], rss[0] / rss[i]);
    std::fflush(stdout);

    const auto keys = percentiles(screen.measureKeys(programs[0].path, o.clickX, o.clickY, o.keys));
    std::printf("\nKey press to next damage in %s (ms), %d keys\n", programs[0].name.c_str(), o.keys);
    std::printf("%10s %10s %10s %10s\n", "p50", "p90", "p99", "max");
    std::printf("%10.2f %10.2f %10.2f %10.2f\n", keys.p50, keys.p90, keys.p99, keys.max);

    auto verdict = [](bool met) { return met ? "met   " : "MISSED"; };
    std::printf("\nTargets for %s\n", programs[0].name.c_str());
    std::printf("  %s first paint <= 1.15 x %s (%.2f x)\n", verdict(first[0] <= 1.15 * first[1]),
        programs[1].name.c_str(), first[0] / first[1]);
    std::printf("  %s first paint < %s (%.2f x)\n", verdict(first[0] < first[2]), programs[2].name.c_str(),
        first[0] / first[2]);
    std::printf("  %s RSS < 35 MiB (%.1f)\n", verdict(rss[0] < 35.0), rss[0]);
    std::printf("  %s key p99 <= 16 ms (%.2f)\n", verdict(keys.p99 <= 16.0), keys.p99);
}

int run(int argc, char** argv)
{
    Options options = parse(argc, argv);
    const int display = startXvfb(options.log);
    std::printf("Xvfb on :%d, 1280x1024x24; %d warm-up round(s), then %d measured rounds of", display,
        options.warmup, options.runs);
    for (const auto& p : options.programs)
        std::printf(" %s", p.name.c_str());
    std::printf("\n");
    std::fflush(stdout);
    {
        // Closed before Xvfb stops: a broken connection would end the probe.
        Screen screen(display, options.log);
        measureAndReport(screen, options);
    }
    stop(g_xvfb);
    g_xvfb = 0;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGHUP, onSignal);
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "startup_probe: %s\n", e.what());
        if (g_xvfb > 0)
            stop(g_xvfb);
        return 1;
    }
}
