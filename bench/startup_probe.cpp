// Start-up and keystroke benchmark for X11 programs, run by bench/startup.
//
// On a private Xvfb, with a private session bus as a desktop would have, it
// starts each program in turn, round after round (A B C A B C ...), and takes
// from a clock read just before the exec:
//  - first paint: the first DamageNotify on any window the program created;
//  - last paint: the last DamageNotify in the second after the first paint;
//  - the CPU time the process has used when its first paint is seen: unlike
//    the wall clock it hardly depends on what else the machine is doing;
// and one second after the first paint the CPU time the process has used and
// its resident memory (VmRSS, and RssAnon, the part no other process shares).
// It then starts the first two programs in turn, a few times each, clicks
// into one of their fields and measures, for each synthetic key press, the
// time from the XTest request to the next DamageNotify of the window.
//
// Every process it starts is ended by its pid, on success, on error and on
// SIGINT/SIGTERM/SIGHUP, and every wait has a deadline.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utility>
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

// Set by SIGINT, SIGTERM or SIGHUP; every wait checks it and unwinds, so that
// the processes and files made so far are cleaned up on the way out.
volatile sig_atomic_t g_interrupted = 0;

void onSignal(int)
{
    g_interrupted = 1;
}

void checkInterrupted()
{
    if (g_interrupted)
        throw std::runtime_error("interrupted");
}

// The processes to end if the X connection breaks, when Xlib allows no
// unwinding.
pid_t g_program = 0;
pid_t g_bus = 0;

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
    std::fprintf(stderr, "startup_probe: pid %d ignored SIGTERM; killing it\n", static_cast<int>(pid));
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

// Starts a server that reports where it listens by writing one line to the
// file descriptor named in its arguments as "{fd}"; returns its pid and line.
std::pair<pid_t, std::string> startServer(
    std::vector<std::string> args, char* const* envp, const std::string& log)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    // The write end reaches the server because it is not close-on-exec.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    for (auto& arg : args)
        if (const auto at = arg.find("{fd}"); at != std::string::npos)
            arg.replace(at, 4, std::to_string(fds[1]));
    pid_t pid = 0;
    try {
        pid = spawn(args, envp, log);
    } catch (...) {
        close(fds[0]);
        close(fds[1]);
        throw;
    }
    close(fds[1]);
    std::string line;
    try {
        for (const Nanos deadline = now() + 15 * kSecond; line.empty() || line.back() != '\n';) {
            checkInterrupted();
            const Nanos left = deadline - now();
            pollfd pfd { fds[0], POLLIN, 0 };
            if (left <= 0)
                throw std::runtime_error(args[0] + " did not start within 15 s (see " + log + ")");
            if (poll(&pfd, 1, static_cast<int>(std::min<Nanos>(left / kMs + 1, 100))) <= 0)
                continue;
            char c = 0;
            if (read(fds[0], &c, 1) != 1)
                throw std::runtime_error(args[0] + " exited at start (see " + log + ")");
            line += c;
        }
    } catch (...) {
        close(fds[0]);
        stop(pid);
        throw;
    }
    close(fds[0]);
    line.pop_back();
    return { pid, line };
}

// What the programs run in: a private X server and session bus, and a private
// XDG_RUNTIME_DIR, all removed again by the destructor.
class Session {
public:
    explicit Session(const std::string& log)
    {
        char dir[] = "/tmp/orvelin-bench-XXXXXX";
        if (!mkdtemp(dir))
            throw std::runtime_error("cannot make a runtime directory");
        runtimeDir_ = dir;
        try {
            // Xvfb picks a free display itself rather than one guessed here
            // that another server might take in between.
            auto [xvfb, display] = startServer({ "Xvfb", "-displayfd", "{fd}", "-screen", "0", "1280x1024x24",
                                                   "-nolisten", "tcp", "-noreset" },
                environ, log);
            xvfb_ = xvfb;
            display_ = ":" + display;
            // Without a session bus libdbus would launch one for every Qt start
            // and leave it running. This one activates no services, so no
            // process starts behind the probe's back.
            const std::string config = runtimeDir_ + "/bus.conf";
            std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << runtimeDir_
                                  << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                     "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
            auto [bus, address] = startServer(
                { "dbus-daemon", "--config-file=" + config, "--nofork", "--print-address={fd}" }, environ,
                log);
            bus_ = g_bus = bus;

            for (char** e = environ; *e; ++e) {
                const std::string entry = *e;
                const auto name = entry.substr(0, entry.find('='));
                if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM"
                    && name != "DBUS_SESSION_BUS_ADDRESS" && name != "XDG_RUNTIME_DIR")
                    env_.push_back(entry);
            }
            env_.push_back("DISPLAY=" + display_);
            env_.push_back("QT_QPA_PLATFORM=xcb");
            env_.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
            env_.push_back("XDG_RUNTIME_DIR=" + runtimeDir_);
            for (auto& entry : env_)
                envp_.push_back(entry.data());
            envp_.push_back(nullptr);
        } catch (...) {
            cleanUp();
            throw;
        }
    }
    ~Session() { cleanUp(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const std::string& display() const { return display_; }
    char* const* environment() const { return envp_.data(); }

private:
    void cleanUp()
    {
        stop(bus_);
        stop(xvfb_);
        bus_ = xvfb_ = g_bus = 0;
        std::error_code ignored;
        std::filesystem::remove_all(runtimeDir_, ignored);
    }

    std::string runtimeDir_;
    pid_t xvfb_ = 0;
    pid_t bus_ = 0;
    std::string display_;
    std::vector<std::string> env_;
    std::vector<char*> envp_;
};

int ignoreXError(Display*, XErrorEvent*)
{
    // Windows of a program come and go while they are being watched; a
    // request on one that is already gone is expected and harmless.
    return 0;
}

// Xlib ends the process when the connection breaks; take the others along.
int onXConnectionLost(Display*)
{
    if (g_program > 0)
        kill(g_program, SIGKILL);
    if (g_bus > 0)
        kill(g_bus, SIGTERM);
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

// A field of /proc/PID/status in MiB, such as VmRSS or RssAnon.
double statusMiB(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1)) / 1024.0;
    throw std::runtime_error("no " + field + " for pid " + std::to_string(pid));
}

// CPU time used so far by the threads of a process, in ms. Unlike the wall
// clock it hardly depends on what else the machine is doing.
double cpuMs(pid_t pid)
{
    double ns = 0;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ignored; // a thread may end while the list is read
    for (const auto& task : std::filesystem::directory_iterator(tasks, ignored)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double runtime = 0;
        if (schedstat >> runtime)
            ns += runtime;
    }
    return ns / double(kMs);
}

class Screen {
public:
    Screen(const Session& session, const std::string& log)
        : log_(log)
        , envp_(session.environment())
    {
        dpy_ = XOpenDisplay(session.display().c_str());
        if (!dpy_)
            throw std::runtime_error("cannot open display " + session.display());
        XSetErrorHandler(ignoreXError);
        XSetIOErrorHandler(onXConnectionLost);
        int error = 0;
        int major = 0;
        int minor = 0;
        if (!XDamageQueryExtension(dpy_, &damageEvent_, &error)
            || !XTestQueryExtension(dpy_, &error, &error, &major, &minor)) {
            XCloseDisplay(dpy_);
            throw std::runtime_error("the X server lacks the DAMAGE or XTEST extension");
        }
        root_ = DefaultRootWindow(dpy_);
        XSelectInput(dpy_, root_, SubstructureNotifyMask);
        parkPointer();
        XSync(dpy_, False);
    }
    ~Screen()
    {
        stop(pid_);
        g_program = 0;
        XCloseDisplay(dpy_);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    struct Start {
        double firstPaintMs, lastPaintMs, paintCpuMs, cpuMs, rssMiB, anonMiB;
    };

    // One cold start, measured and ended.
    Start measureStart(const std::string& path)
    {
        launch(path);
        const Nanos oneSecondOn = firstPaint_ + kSecond;
        pumpUntil(oneSecondOn, [] { return false; });
        const Start start { (firstPaint_ - started_) / double(kMs), (lastPaint_ - started_) / double(kMs),
            firstPaintCpuMs_, cpuMs(pid_), statusMiB(pid_, "VmRSS"), statusMiB(pid_, "RssAnon") };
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
        pid_ = spawn({ path }, envp_, log_);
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

    // Xvfb starts with the pointer in the middle of the screen, where a centred
    // window would find it and load a cursor theme at start-up that a window
    // elsewhere would not; the corner keeps every start alike.
    void parkPointer()
    {
        XTestFakeMotionEvent(dpy_, -1, DisplayWidth(dpy_, DefaultScreen(dpy_)) - 1,
            DisplayHeight(dpy_, DefaultScreen(dpy_)) - 1, CurrentTime);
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
            if (!firstPaint_) {
                firstPaint_ = at;
                firstPaintCpuMs_ = cpuMs(pid_);
            }
            lastPaint_ = at;
        }
    }

    // Handles events until `done` holds or the deadline passes. Events read
    // in one batch are stamped with the time the batch became readable.
    template <typename Done> void pumpUntil(Nanos deadline, Done done)
    {
        for (;;) {
            checkInterrupted();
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
    char* const* envp_;
    Display* dpy_ = nullptr;
    Window root_ = 0;
    int damageEvent_ = 0;

    pid_t pid_ = 0;
    Nanos started_ = 0;
    Nanos firstPaint_ = 0;
    Nanos lastPaint_ = 0;
    double firstPaintCpuMs_ = 0;
    Window top_ = 0;
    std::set<Window> watched_;
};

struct Program {
    std::string name, path;
    std::vector<double> firstPaint, lastPaint, paintCpu, cpu, rss, anon;
};

struct Options {
    int runs = 30;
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
        "third a lean X program. Keys are typed into the first two at the clicked\n"
        "point; a negative Y counts up from the bottom edge of the window.\n");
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
            o.programs.push_back({ arg.substr(0, eq), arg.substr(eq + 1), {}, {}, {}, {}, {}, {} });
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
            p.paintCpu.push_back(start.paintCpuMs);
            p.cpu.push_back(start.cpuMs);
            p.rss.push_back(start.rssMiB);
            p.anon.push_back(start.anonMiB);
        }
    }

    std::printf(
        "\nStart-up over %d runs each: exec to first and to last paint (ms); CPU time used by the first\n"
        "paint (ms); CPU time used, resident memory and its anonymous part, all 1 s after the first\n"
        "paint (ms, MiB)\n",
        o.runs);
    std::printf("%-20s %9s %9s %9s %9s %9s %9s %9s\n", "program", "first p50", "first p90", "last p50",
        "paintCPU", "CPU p50", "RSS p50", "anon p50");
    std::vector<double> first;
    std::vector<double> paintCpu;
    std::vector<double> cpu;
    std::vector<double> rss;
    for (const auto& p : programs) {
        const auto paint = percentiles(p.firstPaint);
        first.push_back(paint.p50);
        paintCpu.push_back(percentiles(p.paintCpu).p50);
        cpu.push_back(percentiles(p.cpu).p50);
        rss.push_back(percentiles(p.rss).p50);
        std::printf("%-20s %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f\n", p.name.c_str(), paint.p50, paint.p90,
            percentiles(p.lastPaint).p50, paintCpu.back(), cpu.back(), rss.back(), percentiles(p.anon).p50);
    }
    for (std::size_t i = 1; i < programs.size(); ++i)
        std::printf("ratio %s / %s: first paint %.2f, CPU to first paint %.2f, CPU %.2f, RSS %.2f\n",
            programs[0].name.c_str(), programs[i].name.c_str(), first[0] / first[i],
            paintCpu[0] / paintCpu[i], cpu[0] / cpu[i], rss[0] / rss[i]);
    std::fflush(stdout);

    // The calculator's keys against the same keys in the bare window's plain
    // edit, in alternating blocks, so that both meet the same machine.
    constexpr int kKeyBlocks = 4;
    std::array<std::vector<double>, 2> keyTimes;
    for (int block = 0; block < kKeyBlocks; ++block)
        for (int i = 0; i < 2; ++i) {
            const int count = o.keys * (block + 1) / kKeyBlocks - o.keys * block / kKeyBlocks;
            if (count == 0)
                continue;
            const auto times = screen.measureKeys(programs[i].path, o.clickX, o.clickY, count);
            keyTimes[i].insert(keyTimes[i].end(), times.begin(), times.end());
        }
    std::printf(
        "\nKey press to next damage (ms), %d keys each, in %d alternating blocks\n", o.keys, kKeyBlocks);
    std::printf("%-20s %9s %9s %9s %9s\n", "program", "p50", "p90", "p99", "max");
    const auto keys = percentiles(keyTimes[0]);
    const auto bareKeys = percentiles(keyTimes[1]);
    for (const auto& [name, k] :
        { std::pair { programs[0].name, keys }, std::pair { programs[1].name, bareKeys } })
        std::printf("%-20s %9.2f %9.2f %9.2f %9.2f\n", name.c_str(), k.p50, k.p90, k.p99, k.max);
    std::printf("ratio %s / %s: key p50 %.2f, p90 %.2f, p99 %.2f\n", programs[0].name.c_str(),
        programs[1].name.c_str(), keys.p50 / bareKeys.p50, keys.p90 / bareKeys.p90, keys.p99 / bareKeys.p99);

    auto verdict = [](bool met) { return met ? "met   " : "MISSED"; };
    std::printf("\nTargets for %s\n", programs[0].name.c_str());
    std::printf("  %s first paint <= 1.15 x %s (%.2f x)\n", verdict(first[0] <= 1.15 * first[1]),
        programs[1].name.c_str(), first[0] / first[1]);
    std::printf("  %s CPU to first paint <= 1.03 x %s (%.2f x)\n", verdict(paintCpu[0] <= 1.03 * paintCpu[1]),
        programs[1].name.c_str(), paintCpu[0] / paintCpu[1]);
    std::printf("  %s first paint < %s (%.2f x)\n", verdict(first[0] < first[2]), programs[2].name.c_str(),
        first[0] / first[2]);
    std::printf("  %s RSS < 35 MiB (%.1f)\n", verdict(rss[0] < 35.0), rss[0]);
    std::printf("  %s key p99 <= 8 ms (%.2f; %s %.2f)\n", verdict(keys.p99 <= 8.0), keys.p99,
        programs[1].name.c_str(), bareKeys.p99);
}

int run(int argc, char** argv)
{
    Options options = parse(argc, argv);
    const Session session(options.log);
    std::printf("Xvfb on %s, 1280x1024x24; %d warm-up round(s), then %d measured rounds of",
        session.display().c_str(), options.warmup, options.runs);
    for (const auto& p : options.programs)
        std::printf(" %s", p.name.c_str());
    std::printf("\n");
    std::fflush(stdout);
    // Declared after the session, so closed before Xvfb stops: a broken
    // connection would end the probe.
    Screen screen(session, options.log);
    measureAndReport(screen, options);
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
        return 1;
    }
}
