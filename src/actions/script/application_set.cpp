// The application objects as scripts see them: Application, Camera, File and Image acting on the
// script host. The declaration texts are those the manual gives script authors.

#include "actions/script/import_sets.h"
#include "actions/script/script_run.h"

#include <QtGlobal>

#include <stdexcept>

namespace shutterhand {

namespace {

using pascal::HostCall;
using pascal::PropertyAccess;

// Arguments arrive from the engine as UTF-8 and are counted from 0 in the declared parameter
// order, so argument(c, 1) is the second parameter.
QString argument(const HostCall& call, int index) { return fromScript(call.string(index)); }

// The user data is the ScriptRun that prepareAndCompile puts on the engine before compiling; every
// host call in this set depends on it.
ScriptRun& runOf(const HostCall& call) { return *static_cast<ScriptRun*>(call.userData()); }

// An error of the program's own operation ends the run; the runner logs its message.
void raiseOnFailure(const FileResult& result)
{
    // A successful result passes without a trace, so a script calling one of these procedures gets
    // nothing back and can only notice a failure by the run ending.
    if (!result.ok())
        throw std::runtime_error(result.error.toStdString());
}

void addApplication(pascal::ImportSet& set)
{
    // Only this class gets a deleter, matching the Create constructor below, which allocates with
    // new. Camera, File and Image are registered without one.
    set.addClass("TMyApplication", "TObject", [](void* object) { delete static_cast<TMyApplication*>(object); });
    set.addMethod("TMyApplication", "Constructor Create( aConfig : TSystemConfig)", [](HostCall& c) {
        // A nil argument gives a null pointer here; the new Application then holds no
        // configuration, and its Config gives nil.
        const ScriptConfig* config = c.object<ScriptConfig>(0);
        c.setResultObject(new TMyApplication(runOf(c).host(), config ? config->config : nullptr));
    });
    set.addMethod("TMyApplication", "Procedure close", [](HostCall& c) { c.self<TMyApplication>()->close(); });
    set.addMethod("TMyApplication", "Procedure SelectDevice( DeviceName : string)",
                  [](HostCall& c) { c.self<TMyApplication>()->SelectDevice(argument(c, 0)); });
    set.addMethod("TMyApplication", "Procedure StartApp( AppName : string; Parameter : string)",
                  [](HostCall& c) { c.self<TMyApplication>()->StartApp(argument(c, 0), argument(c, 1)); });
    set.addMethod("TMyApplication", "Procedure ShowCameraInfo",
                  [](HostCall& c) { c.self<TMyApplication>()->ShowCameraInfo(); });
    set.addMethod("TMyApplication", "Procedure ShowInfo", [](HostCall& c) { c.self<TMyApplication>()->ShowInfo(); });
    set.addMethod("TMyApplication", "Procedure TakePicture",
                  [](HostCall& c) { c.self<TMyApplication>()->TakePicture(); });
    // The configuration goes out through the run's handle cache, so reading Config repeatedly
    // yields the same ScriptConfig for the whole run instead of a new object each time; a null
    // configuration yields nil.
    set.addMethod("TMyApplication", "Function Config : TSystemConfig",
                  [](HostCall& c) { c.setResultObject(runOf(c).handleFor(c.self<TMyApplication>()->Config())); });
}

void addCameraFileImage(pascal::ImportSet& set)
{
    // Camera, File and Image get no constructor here; scripts reach them only through the global
    // objects bound when the run starts.
    set.addClass("TMyCamera");
    set.addMethod("TMyCamera", "Procedure DeleteItems",
                  [](HostCall& c) { raiseOnFailure(c.self<TMyCamera>()->DeleteItems()); });
    // toStdString gives UTF-8, the same encoding fromScript reads back.
    set.addMethod("TMyCamera", "Function GetProperty( Name : string) : string",
                  [](HostCall& c) { c.setResult(c.self<TMyCamera>()->GetProperty(argument(c, 0)).toStdString()); });
    set.addMethod("TMyCamera", "Procedure SetProperty( Name, Value : string)",
                  [](HostCall& c) { c.self<TMyCamera>()->SetProperty(argument(c, 0), argument(c, 1)); });
    set.addMethod("TMyCamera", "Function PropertyChoices( Name : string) : string",
                  [](HostCall& c) { c.setResult(c.self<TMyCamera>()->PropertyChoices(argument(c, 0)).toStdString()); });

    set.addClass("TMyFile");
    set.addMethod("TMyFile", "Procedure Delete( Filename : string)",
                  [](HostCall& c) { raiseOnFailure(c.self<TMyFile>()->Delete(argument(c, 0))); });

    set.addClass("TMyImage");
    set.addMethod(
        "TMyImage", "Procedure SaveToFile( SaveType : TImageSaveType; const Filename : string)", [](HostCall& c) {
            // The enumeration arrives as its ordinal in the order declared for TImageSaveType:
            // STAuto 0, STFilename 1, STDialog 2, the same numbers as ImageSaveType.
            const int64_t saveType = c.integer(0);
            // The range is checked before the cast, so an ordinal such as 3 or -1 ends the run
            // with an error instead of becoming an ImageSaveType with no enumerator.
            if (saveType < 0 || saveType > static_cast<int64_t>(ImageSaveType::STDialog))
                throw std::out_of_range("Unbekannte Art des Speicherns: " + std::to_string(saveType));
            raiseOnFailure(c.self<TMyImage>()->SaveToFile(static_cast<ImageSaveType>(saveType), argument(c, 1)));
        });
    set.addMethod("TMyImage", "Procedure ToClipboard", [](HostCall& c) { c.self<TMyImage>()->ToClipboard(); });
    set.addMethod("TMyImage", "Procedure Clear", [](HostCall& c) { c.self<TMyImage>()->Clear(); });
    // All four Image properties are registered with a getter only.
    set.addProperty("TMyImage", "Count", "Integer", PropertyAccess::ReadOnly,
                    [](HostCall& c) { c.setResult(c.self<TMyImage>()->Count()); });
    set.addProperty("TMyImage", "Width", "Integer", PropertyAccess::ReadOnly,
                    [](HostCall& c) { c.setResult(c.self<TMyImage>()->Width()); });
    set.addProperty("TMyImage", "Height", "Integer", PropertyAccess::ReadOnly,
                    [](HostCall& c) { c.setResult(c.self<TMyImage>()->Height()); });
    set.addProperty("TMyImage", "Brightness", "Integer", PropertyAccess::ReadOnly,
                    [](HostCall& c) { c.setResult(c.self<TMyImage>()->Brightness()); });
}

// The set builds on the configuration set, since the constructor and Config of TMyApplication use
// TSystemConfig.
std::shared_ptr<const pascal::ImportSet> buildApplicationSet()
{
    auto set = std::make_shared<pascal::ImportSet>(
        "Application", std::vector<std::shared_ptr<const pascal::ImportSet>>{configurationImportSet()});
    // The order of these names fixes the ordinals checked in SaveToFile; it must stay in step with
    // ImageSaveType.
    set->addType("TImageSaveType", "( STAuto, STFilename, STDialog )");
    addApplication(*set);
    addCameraFileImage(*set);
    // A declaration the engine refuses is a mistake in this file, never the user's.
    if (!set->errors().empty())
        qFatal("application import set: %s", set->errors().front().c_str());
    return set;
}

}  // namespace

std::shared_ptr<const pascal::ImportSet> applicationImportSet()
{
    // Built on the first call with thread-safe static initialization, then shared by every engine.
    // A refused declaration stops the program at that first call.
    static const std::shared_ptr<const pascal::ImportSet> set = buildApplicationSet();
    return set;
}

}  // namespace shutterhand
