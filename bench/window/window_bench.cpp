// Drives the real main window on the offscreen platform: opening documents in both interface
// modes against ScanContents alone, opening the drop-down list, showing sections against a
// bare setPlainText, and a document that is one line of hundreds of megabytes. On an X server
// (xvfb-run), opening a document through the open window while the screen is sampled every
// frame, and Escape during such an open. Documents come from $TOMELET_BENCH_DIR
// (bench/compare-window.sh makes them). Each benchmark reports the process's peak memory, so
// run one per process.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListView>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <benchmark/benchmark.h>

#include "app/appwindows.h"
#include "app/contentsdrop.h"
#include "app/gradprogress.h"
#include "app/mainf.h"
#include "app/sectionpane.h"
#include "catalogue/catalogue_files.h"
#include "catalogue/catalogue_tree.h"
#include "catalogue/fdb.h"
#include "catalogue_ui/openf.h"
#include "progress_sinks.h"
#include "reader/scan.h"
#include "widgets/flatbutton.h"
#ifdef TL_BENCH_SCREEN
#include "screen_sampler.h"
#endif

namespace {

std::string benchDir()
{
    const char *dir = std::getenv("TOMELET_BENCH_DIR");
    return dir ? std::string(dir) + "/" : std::string("/tmp/tomelet-bench/");
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Resident memory that no file backs (RssAnon): what the process holds of its own, where a
// mapped document does not count.
double privateMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0)
            return std::strtod(line.c_str() + 8, nullptr) / 1024.0;
    return -1;
}

// Counts the paintings of the progress bar.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget *widget) : widget_(widget) { widget_->installEventFilter(this); }
    ~PaintCounter() override { widget_->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }

private:
    QWidget *widget_;
};

// The main window as the user sees it, in one mode.
class Window {
public:
    explicit Window(bool listMode, int width = 800)
    {
        main.resize(width, 600);
        main.show();
        QCoreApplication::processEvents();
        if (!listMode)
            main.nb->setCurrentIndex(1);
        QCoreApplication::processEvents();
        tiny = benchDir() + "tiny.txt";
    }

    // Opens a document until its contents show and the bar is gone.
    void open(const std::string &key, const std::string &path)
    {
        main.openEntry(key, path);
        QCoreApplication::processEvents();
        main.repaint();
    }

    // Gives the previous document back outside the measured part.
    void forget() { open("##", tiny); }

    tl::app::TMainForm main;
    std::string tiny;
};

void scanAlone(benchmark::State &state, const std::string &file)
{
    const std::string path = benchDir() + file;
    std::size_t entries = 0;
    for (auto _ : state) {
        tl::test::NoProgress none;
        tl::reader::ScanResult result = tl::reader::ScanContents("##", path, none);
        entries = result.markPos.size();
        state.PauseTiming();
        state.counters["private_MB"] = privateMegabytes();
        result = {};
        state.ResumeTiming();
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["peak_MB"] = peakMegabytes();
}

void openInWindow(benchmark::State &state, const std::string &file, bool listMode)
{
    Window window(listMode);
    const std::string path = benchDir() + file;
    int paints = 0;
    int entries = 0;
    double placed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.forget();
        PaintCounter counter(window.main.g1);
        QElapsedTimer clock;
        clock.start();
        state.ResumeTiming();
        window.open("##", path);
        state.PauseTiming();
        paints = std::max(paints, counter.count);
        state.counters["private_MB"] = privateMegabytes(); // with the document open
        entries =
            listMode ? window.main.area_list->model()->rowCount() : window.main.area_drop->count();
        if (window.main.g1->isVisible() || entries == 0)
            state.SkipWithError("contents not shown");
        if (listMode) {
            // The list shows its first rows at once and places the others in slices: how
            // long until the last row has its place too.
            QAbstractItemView *list = window.main.area_list;
            const QModelIndex last = list->model()->index(entries - 1, 0);
            while (!list->visualRect(last).isValid())
                QCoreApplication::processEvents();
            placed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        }
        state.ResumeTiming();
    }
    state.counters["entries"] = entries;
    state.counters["bar_paints"] = paints;
    if (listMode)
        state.counters["all_rows_placed_ms"] = placed;
    state.counters["peak_MB"] = peakMegabytes();
}

// Opens the drop-down list of a freshly opened document (the widest title is measured at the
// first opening) until it has painted itself.
void dropDownPopup(benchmark::State &state, const std::string &file, bool again)
{
    // Narrower than the widest title, so that the list has to be wider than its box.
    Window window(false, 240);
    const std::string path = benchDir() + file;
    tl::app::ContentsDrop *drop = window.main.area_drop;
    QAbstractItemView *list = drop->view();
    int room = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!again || drop->count() == 0)
            window.open("##", path);
        if (again) {
            drop->showPopup();
            drop->hidePopup();
            QCoreApplication::processEvents();
        }
        state.ResumeTiming();
        drop->showPopup();
        QCoreApplication::processEvents();
        list->window()->repaint();
        state.PauseTiming();
        if (!list->isVisible())
            state.SkipWithError("list not shown");
        room = list->viewport()->width();
        drop->hidePopup();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // The widest title measured exactly, item by item, as Qt's own box would.
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (int row = 0; row < drop->count(); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(drop->itemText(row)));
    state.counters["entries"] = drop->count();
    state.counters["text_room_px"] = room;
    state.counters["widest_plus_8_px"] = widest + tl::app::ContentsDrop::widthMargin;
    state.counters["box_px"] = drop->width();
}

// Shows contents entry 0 (the long section) after entry 1, as a click in the list does.
void showSection(benchmark::State &state, const std::string &file)
{
    Window window(true);
    window.open("@@", benchDir() + file);
    QAbstractItemView *list = window.main.area_list;
    auto select = [&](int row) {
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect |
                                           QItemSelectionModel::Rows);
        QCoreApplication::processEvents();
        window.main.p_text->repaint();
    };
    double filled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        select(1);
        QElapsedTimer clock;
        clock.start();
        state.ResumeTiming();
        select(0);
        state.PauseTiming();
        // A long section shows its first screen at once and fills in the rest from the loop.
        while (window.main.p_text->filling())
            QCoreApplication::processEvents();
        filled = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["all_filled_ms"] = filled;
    state.counters["chars"] = static_cast<double>(window.main.p_text->document()->characterCount());
}

// A document that is one long line: the open has shown its contents before; measured is the
// section from the click until its first screen is painted. The rest of the section fills in
// from the event loop: how long until all of it is in, and the peak memory then.
void showOneLineSection(benchmark::State &state, const std::string &file)
{
    Window window(true);
    window.open("##", benchDir() + file);
    QAbstractItemView *list = window.main.area_list;
    tl::app::SectionPane *pane = window.main.p_text;
    double filled = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect |
                                           QItemSelectionModel::Rows);
        QCoreApplication::processEvents();
        pane->repaint();
        state.PauseTiming();
        while (pane->filling())
            QCoreApplication::processEvents();
        filled = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["all_filled_ms"] = filled;
    state.counters["chars"] = static_cast<double>(pane->document()->characterCount());
    state.counters["peak_MB"] = peakMegabytes();
}

// The same text put into the same pane by a bare setPlainText.
void bareSetPlainText(benchmark::State &state, const std::string &file)
{
    Window window(true);
    window.open("@@", benchDir() + file);
    QAbstractItemView *list = window.main.area_list;
    list->selectionModel()->select(list->model()->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tl::app::SectionPane *pane = window.main.p_text;
    while (pane->filling())
        QCoreApplication::processEvents();
    const QString text = pane->toPlainText();
    for (auto _ : state) {
        state.PauseTiming();
        pane->setPlainText(QStringLiteral("x"));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        pane->setPlainText(text);
        QCoreApplication::processEvents();
        pane->repaint();
    }
    state.counters["chars"] = static_cast<double>(pane->document()->characterCount());
}

#ifdef TL_BENCH_SCREEN
// The screen is sampled once a frame, at 60 frames a second.
constexpr int frameMs = 16;

std::int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double msBetween(std::int64_t from, std::int64_t to)
{
    return static_cast<double>(to - from) / 1e6;
}

// Notes every time the event loop gets round to a timer.
class LoopTicks final : public QObject {
public:
    LoopTicks()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(2);
        connect(&timer_, &QTimer::timeout, this, [this] { ticks.push_back(steadyNs()); });
    }
    void start() { timer_.start(); }
    void stop() { timer_.stop(); }

    // The longest time without a tick from `from` until the first tick at or after `to`.
    double longestGapMs(std::int64_t from, std::int64_t to) const
    {
        double longest = 0;
        std::int64_t last = from;
        for (std::int64_t tick : ticks) {
            if (tick <= from)
                continue;
            longest = std::max(longest, msBetween(last, tick));
            last = tick;
            if (tick >= to)
                return longest;
        }
        return std::max(longest, msBetween(last, to));
    }

    std::vector<std::int64_t> ticks;

private:
    QTimer timer_;
};

// Notes the first event of a kind that a widget gets once armed.
class FirstEvent final : public QObject {
public:
    FirstEvent(QWidget *widget, QEvent::Type type, bool armed)
        : armed(armed), widget_(widget), type_(type)
    {
        widget_->installEventFilter(this);
    }
    ~FirstEvent() override { widget_->removeEventFilter(this); }
    bool armed;
    std::int64_t at = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (armed && at == 0 && event->type() == type_)
            at = steadyNs();
        return false;
    }

private:
    QWidget *widget_;
    QEvent::Type type_;
};

void settle(QWidget *window)
{
    while (!window->windowHandle() || !window->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    window->repaint();
    QGuiApplication::sync();
}

// Opens a document through the open window as a user does, on an X server, while the screen
// is sampled every frame from another thread: the time from "Open" to the contents shown,
// the frames that showed the bar, those in which it moved, those that still showed the
// closed open window after it closed, and the longest time the event loop stood still. With
// escapeAfterMs of 0 or more, Escape is pressed that long after "Open": the time until the window
// stands empty again.
void openWatched(benchmark::State &state, const std::string &file, int escapeAfterMs)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs an X server: xvfb-run with QT_QPA_PLATFORM=xcb");
        return;
    }
    const std::string dir = benchDir();
    {
        tl::catalogue::TCatalogueTree tree;
        tl::catalogue::TSectionNode *section = tree.AddSubsection(nullptr, "Bench");
        tl::catalogue::AddEntry(*section->record(), {"Document", "##", file});
        tl::catalogue::SaveDB(tree, dir);
    }
    tl::app::AppWindows windows("tl.hlp", dir);
    tl::app::TMainForm *main = windows.mainForm();
    tl::catalogue_ui::TOpenForm *openForm = windows.openForm();
    main->show();
    settle(main);

    // The bar takes the bottom strip of the client area when it shows.
    QWidget *client = main->centralWidget();
    const int barHeight = main->g1->height();
    const QRect bar(client->mapToGlobal(QPoint(0, client->height() - barHeight)),
                    QSize(client->width(), barHeight));
    ScreenSampler sampler(bar, main->g1->palette().color(QPalette::Dark).rgb(), frameMs);
    if (!sampler.error().empty()) {
        state.SkipWithError(sampler.error().c_str());
        return;
    }

    PaintCounter paints(main->g1);
    LoopTicks ticks;
    FirstEvent shown(main->area_list->viewport(), QEvent::Paint, false);
    FirstEvent closed(openForm, QEvent::Hide, true);
    std::int64_t clicked = 0;
    std::int64_t escaped = 0;
    for (auto _ : state) {
        // Runs in the open window's own loop once it shows: picks the entry and clicks "Open".
        QTimer::singleShot(0, openForm, [&] {
            settle(openForm);
            openForm->folder->setCurrentItem(openForm->folder->topLevelItem(0));
            openForm->file_list->setCurrentItem(openForm->file_list->topLevelItem(0));
            settle(openForm);
            sampler.remember(openForm->geometry());
            ticks.start();
            sampler.start();
            if (escapeAfterMs >= 0)
                QTimer::singleShot(escapeAfterMs, Qt::PreciseTimer, main, [&] {
                    escaped = steadyNs();
                    QCoreApplication::postEvent(
                        main->windowHandle(),
                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
                    QCoreApplication::postEvent(
                        main->windowHandle(),
                        new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
                });
            clicked = steadyNs();
            openForm->RxSpeedButton1->click();
        });
        main->OpenDBExplorer1->trigger(); // returns once the open has ended
        // Shown: the contents list's first painting after that.
        shown.armed = true;
        QElapsedTimer patience;
        patience.start();
        while (shown.at == 0 && patience.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // A few frames more, to see the bar gone.
        while (patience.elapsed() < 10000 && msBetween(shown.at, steadyNs()) < 4 * frameMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const std::vector<ScreenSampler::Frame> frames = sampler.stop();
    ticks.stop();
    if (clicked == 0 || shown.at == 0) {
        state.SkipWithError("the open did not end");
        return;
    }

    int during = 0, withBar = 0, barMoved = 0, ghosts = 0;
    double firstBar = -1;
    for (const ScreenSampler::Frame &frame : frames) {
        if (frame.ns < clicked || frame.ns > shown.at)
            continue;
        ++during;
        withBar += frame.barShown;
        barMoved += frame.barChanged;
        ghosts += frame.ghost && frame.ns > closed.at;
        if (frame.barShown && firstBar < 0)
            firstBar = msBetween(clicked, frame.ns);
    }
    const int entries = main->area_list->model()->rowCount();
    state.counters["open_ms"] = msBetween(clicked, shown.at);
    state.counters["frames"] = during;
    state.counters["bar_frames"] = withBar;
    state.counters["bar_moved_frames"] = barMoved;
    state.counters["ghost_frames"] = ghosts;
    state.counters["first_bar_ms"] = firstBar;
    state.counters["longest_stall_ms"] = ticks.longestGapMs(clicked, shown.at);
    state.counters["bar_paints"] = paints.count;
    state.counters["entries"] = entries;
    if (escapeAfterMs >= 0) {
        // Escape counts when it was read while the open ran and left the window empty.
        const bool cancelled = entries == 0 && escaped != 0 && escaped < shown.at;
        state.counters["cancelled"] = cancelled;
        state.counters["escape_read_late_ms"] =
            escaped ? msBetween(clicked, escaped) - escapeAfterMs : -1;
        state.counters["escape_to_empty_ms"] =
            cancelled ? msBetween(clicked + std::int64_t(escapeAfterMs) * 1000000, shown.at) : -1;
    }
    state.counters["peak_MB"] = peakMegabytes();
}
#endif

void registerAll()
{
    auto add = [](const std::string &name, auto function) {
        benchmark::RegisterBenchmark(name.c_str(), function)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    };
    for (const char *file : {"big", "every"}) {
        const std::string doc = std::string(file) + ".txt";
        add(std::string("ScanAlone/") + file, [doc](benchmark::State &s) { scanAlone(s, doc); });
        add(std::string("OpenList/") + file,
            [doc](benchmark::State &s) { openInWindow(s, doc, true); });
        add(std::string("OpenDrop/") + file,
            [doc](benchmark::State &s) { openInWindow(s, doc, false); });
    }
    add("ScanAlone/oneline", [](benchmark::State &s) { scanAlone(s, "oneline.txt"); });
    add("OpenList/oneline", [](benchmark::State &s) { openInWindow(s, "oneline.txt", true); });
    add("OpenDrop/oneline", [](benchmark::State &s) { openInWindow(s, "oneline.txt", false); });
    add("DropDownFirst/oneline",
        [](benchmark::State &s) { dropDownPopup(s, "oneline.txt", false); });
    add("Section/oneline", [](benchmark::State &s) { showOneLineSection(s, "oneline.txt"); });
    add("DropDownFirst/1M", [](benchmark::State &s) { dropDownPopup(s, "drop1m.txt", false); });
    add("DropDownAgain/1M", [](benchmark::State &s) { dropDownPopup(s, "drop1m.txt", true); });
    for (const char *file : {"sec1m", "sec16m"}) {
        const std::string doc = std::string(file) + ".txt";
        add(std::string("Section/") + file, [doc](benchmark::State &s) { showSection(s, doc); });
        add(std::string("BareSetPlainText/") + file,
            [doc](benchmark::State &s) { bareSetPlainText(s, doc); });
    }
#ifdef TL_BENCH_SCREEN
    add("OpenWatched/frames", [](benchmark::State &s) { openWatched(s, "frames.txt", -1); });
    add("EscapeWatched/frames", [](benchmark::State &s) { openWatched(s, "frames.txt", 150); });
#endif
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
