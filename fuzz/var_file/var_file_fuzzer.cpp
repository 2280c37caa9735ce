// Any bytes as var.dat, read through LoadSystemVars as the program reads it at start-up. Reading never
// fails on what the file holds, and what was read survives a save and a second reading unchanged.
//
// The first reading normalises the file, so its result, not the input, is what must survive: lines
// whose names differ only in ASCII case merge into one entry, a line with fewer than two separators gets
// empty later fields, and the encoding (Windows-1252 or UTF-8) and the line ends (LF, CR or CR LF)
// become UTF-8 and CR LF. From then on a save and a reading must give the same entries, and a second
// save the same bytes.

#include "common/legacy_text.h"
#include "config/var_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace shutterhand;

namespace {

// One program folder for the whole run, with the data folder var.dat lives in.
struct ProgramFolder {
    QTemporaryDir dir;
    QString workDir = dir.path() + u'/';
    bool ready = QDir().mkpath(workDir + QStringLiteral("data"));
};

[[noreturn]] void fail(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "%s %s\n", what, detail.toUtf8().constData());
    std::abort();
}

QString describe(const TVarContainer& vars)
{
    QString text;
    for (const TVar& var : vars.entries())
        text += QStringLiteral("[%1|%2|%3]\n").arg(var.Name, var.VarType, var.Value);
    return text;
}

TSystemConfig load(const ProgramFolder& folder)
{
    TSystemConfig config;
    config.Directorys().SetDirectory(QStringLiteral("WorkDir"), folder.workDir);
    if (const FileResult read = LoadSystemVars(config); !read.ok())
        fail("a readable var.dat was not read:", read.error);
    return config;
}

QByteArray savedBytes(const TSystemConfig& config, const ProgramFolder& folder)
{
    if (const FileResult written = WriteSystemVars(config); !written.ok())
        fail("var.dat was not written:", written.error);
    QFile file(folder.workDir + QStringLiteral("data/var.dat"));
    if (!file.open(QIODevice::ReadOnly))
        fail("the written var.dat cannot be opened");
    return file.readAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ProgramFolder folder;  // one for the whole run, removed when the run ends
    if (!folder.ready)
        fail("no program folder");
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        QFile file(folder.workDir + QStringLiteral("data/var.dat"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(input) != input.size())
            fail("cannot write the input");
    }

    const TSystemConfig first = load(folder);
    const TVarContainer& vars = first.Vars();
    // Every line gives at most one entry, and names are unique with ASCII case ignored.
    if (vars.Count() > splitTextLines(decodeLegacyText(input)).size())
        fail("more entries than lines:", describe(vars));
    for (int32_t i = 0; i < vars.Count(); ++i) {
        const TVar var = vars.GetValueByID(i);
        if (var.Name.contains(kVarSeparator) || var.VarType.contains(kVarSeparator))
            fail("a separator inside a name or a type:", describe(vars));
        for (const QString& field : {var.Name, var.VarType, var.Value}) {
            if (field.contains(u'\r') || field.contains(u'\n'))
                fail("a line end inside a field:", describe(vars));
        }
        for (int32_t j = 0; j < i; ++j) {
            if (equalsIgnoringAsciiCase(vars.GetValueByID(j).Name, var.Name))
                fail("a name is held twice:", describe(vars));
        }
    }

    const QByteArray saved = savedBytes(first, folder);
    if (saved != formatVarFile(vars))
        fail("the saved file is not the formatted variables");
    const TSystemConfig second = load(folder);
    if (second.Vars().entries() != vars.entries())
        fail("the variables changed in a save and a reading:", describe(vars) + u'\n' + describe(second.Vars()));
    if (savedBytes(second, folder) != saved)
        fail("a second save wrote other bytes");

    // The folder variables become named directories, as at start-up; WorkDir stays one of them.
    TSystemConfig applied = second;
    ApplyDirectoryVars(applied);
    if (applied.Directorys().Count() > vars.Count() + 1)
        fail("more named directories than variables");
    return 0;
}
