// One program event with a bound 20-line action, fired through FireEvent as the program does: the
// action file is read and parsed, the code compiled against the script objects and run, and the firing
// logged. Prints the median time of a firing (target: under 200 µs) and, for orientation, the median
// of its parts.
//
//   bench_firing [firings]

#include "../pictures/bench_clock.h"
#include "actions/photo_event.h"
#include "actions/script/interpreter.h"
#include "actions/script/script_action_runner.h"
#include "app/core/application_core.h"
#include "config/var_file.h"
#include "support/fake_camera_service.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

using namespace shutterhand;

namespace {

// The action run on every firing. It adds one to the BenchAnzahl variable, which main checks after
// timing. It also builds a text from the time, the device name and ten dots, takes the upper- or
// lower-case branch on a Pos test of the device name, stores the result with $Filename as
// BenchLetzte, and calls ShowMessage only when Image.Count exceeds 1000.
const char* const kCode = R"({ Notiert jede Aufnahme in den Einstellungen und zaehlt mit. }
var
  Anzahl, i: Integer;
  Zeile, Kamera: string;
begin
  Kamera := $DeviceName;
  if Kamera = '' then Kamera := 'unbekannt';
  Anzahl := StrToIntDef(Application.Config.Vars.GetValueByName('BenchAnzahl'), 0) + 1;
  Application.Config.Vars.SetValueByName('BenchAnzahl', IntToStr(Anzahl));
  Zeile := FormatDateTime('yyyy-mm-dd hh:nn:ss', Now) + ' ' + Kamera;
  for i := 1 to 10 do
    Zeile := Zeile + '.';
  if Pos('Nikon', Kamera) > 0 then
    Zeile := UpperCase(Zeile)
  else
    Zeile := LowerCase(Zeile);
  Application.Config.Vars.SetValueByName('BenchLetzte', Zeile + $Filename);
  if Image.Count > 1000 then
    ShowMessage('viele Bilder');
end.)";

// Shows nothing and answers every question with no or an empty string, so a firing never waits on
// a dialog.
class SilentPrompter : public Prompter {
public:
    void showMessage(Icon, const QString&) override { }
    bool askYesNo(Icon, const QString&) override { return false; }
    QString askSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString askDirectory(const QString&, const QString&) override { return {}; }
};

// Opens nothing, so a script call that would open a URL returns at once.
class NoDesktop : public DesktopServices {
public:
    void openUrl(const QUrl&) override { }
};

// Every setup or check failure ends here with exit status 1, so a broken run prints no timings.
[[noreturn]] void fail(const QString& why)
{
    std::fprintf(stderr, "bench_firing: %s\n", qPrintable(why));
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi yields 0 for a non-numeric argument, which the check below rejects like any count under
    // 1.
    const int firings = argc > 1 ? std::atoi(argv[1]) : 5000;
    if (firings < 1)
        fail(QStringLiteral("the number of firings must be positive"));

    // A program folder with the action bound to TakePicture.
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    // The trailing slash lets the later paths be appended directly.
    const QString folder = dir.path() + QLatin1Char('/');
    QDir().mkpath(folder + QStringLiteral("data"));
    QDir().mkpath(folder + QStringLiteral("Events"));
    // Each var.dat line has the form Name/:/Type/:/Value and ends in CRLF. TakePicture names the
    // action file written below. The directory entries start with %WORKDIR%, and the WorkDir
    // directory is set to this folder before LoadSystemVars and ApplyDirectoryVars run.
    QFile vars(folder + QStringLiteral("data/var.dat"));
    if (!vars.open(QIODevice::WriteOnly)
        || vars.write("Events/:/Directory/:/%WORKDIR%Events/\r\nImages/:/Directory/:/%WORKDIR%www/\r\n"
                      "ScriptTimeout/:/Integer/:/60\r\nTakePicture/:/Event/:/Aufnahme.evn\r\n")
            < 0)
        fail(QStringLiteral("cannot write var.dat"));
    vars.close();
    TPhotoEvent action;
    action.Name = QStringLiteral("Aufnahme notieren");
    action.Description = QStringLiteral("Benchmark");
    action.Code = QString::fromUtf8(kCode);
    // The name must match the TakePicture value in var.dat, or FireEvent would not reach this
    // action.
    action.SetFileName(folder + QStringLiteral("Events/Aufnahme.evn"));
    if (!action.WriteToFile().ok())
        fail(QStringLiteral("cannot write the action"));

    SilentPrompter prompter;
    NoDesktop desktop;
    ApplicationCore core(folder, prompter, desktop);
    // This must come before LoadSystemVars and ApplyDirectoryVars so the %WORKDIR% entries read
    // above resolve into the temporary folder.
    core.config().Directorys().SetDirectory(QStringLiteral("WorkDir"), folder);
    if (!LoadSystemVars(core.config()).ok())
        fail(QStringLiteral("cannot read var.dat"));
    ApplyDirectoryVars(core.config());
    ScriptActionRunner runner(core);
    // FireEvent runs bound actions through this runner, so it must be set before the first firing.
    core.setActionRunner(&runner);
    // The context values of a firing after a picture was taken and saved.
    test::FakeCameraService camera;
    // The device name contains the text the action's Pos test looks for, so every firing takes the
    // upper-case branch.
    camera.currentDeviceName = QStringLiteral("Nikon D70");
    camera.lastSavedFileName = folder + QStringLiteral("www/1_Image.jpg");
    core.setCameraService(&camera);
    core.ToggleLogWindow();  // the log window is open, so every firing's line is really written

    const QString event = QStringLiteral("TakePicture");
    // The warm-up firings also add to BenchAnzahl, which is why the check below expects 50 more
    // than the timed count.
    for (int i = 0; i < 50; ++i)
        core.FireEvent(event);  // warm up: import sets, caches, allocator

    bench::MachineLoad load;
    const double firingMs = bench::medianMs(firings, [&] { core.FireEvent(event); });
    const QString count = core.config().Vars().GetValueByName(QStringLiteral("BenchAnzahl"));
    // This proves each timed firing ran the action. For example, 5000 firings must leave
    // BenchAnzahl at 5050.
    if (count.toInt() != 50 + firings)
        fail(QStringLiteral("the action ran %1 times, not %2").arg(count).arg(50 + firings));
    // If the log has no entries, or its last entry lacks this ending, the run counts as unlogged.
    if (core.logBook().entries().isEmpty() || !core.logBook().entries().last().message.endsWith("wird ausgeführt."))
        fail(QStringLiteral("the firings were not logged"));

    // The parts, measured alone.
    const double readMs = bench::medianMs(firings, [&] {
        // The file is read anew on each round, as a firing reads it, so the figure includes file
        // access as well as parsing.
        QFile file(action.FileName);
        file.open(QIODevice::ReadOnly);
        TPhotoEvent read;
        read.LoadFromBytes(file.readAll());
    });
    const double checkMs = bench::medianMs(firings, [&] {
        QStringList messages;
        // This compiles the same code against the core's objects without running it. The messages
        // are discarded.
        CheckScript(core, action.Code, messages);
    });

    std::printf("One firing of a bound %d-line action through FireEvent (%d firings)\n",
                int(action.Code.count(QLatin1Char('\n'))) + 1, firings);
    // The medians are in milliseconds, so ×1000 gives µs. The 200 µs target is 0.2 ms.
    bench::line("whole firing: read, parse, compile, run, log (median)", firingMs * 1000, "µs",
                firingMs * 1000 < 200 ? "(target under 200 µs: met)" : "(target under 200 µs: MISSED)");
    bench::line("  of it: read and parse the action file (median)", readMs * 1000, "µs");
    bench::line("  of it: prepare the engine and compile (median)", checkMs * 1000, "µs");
    load.print();
    return 0;
}
