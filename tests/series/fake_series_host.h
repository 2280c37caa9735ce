#pragma once

#include "series/series_host.h"
#include "support/scripted_prompter.h"

#include <QStringList>

namespace shutterhand::test {

// A series host without camera or program: each release is counted, and the test decides whether its
// picture stays pending. Log lines, events and opened files are recorded.
class FakeSeriesHost : public SeriesHost {
public:
    TSystemConfig& seriesConfig() override { return config; }
    QString directory(const QString& name) const override { return config.Directorys().GetDirectoryByName(name); }
    QString GetLangText(int32_t id) const override { return QStringLiteral("#%1").arg(id); }
    FileResult SaveSystemVars() override
    {
        ++saves;
        return FileResult::success();
    }
    SeriesState& seriesState() override { return state; }
    void TriggerPicture() override
    {
        releases.append(state.SeriesFileName());
        pending = picturesStayPending;
    }
    bool PicturePending() const override { return pending; }
    void WriteLog(LogKind kind, const QString& message) override
    {
        log.append(QString::number(int(kind)) + u' ' + message);
    }
    Prompter& prompter() override { return questions; }
    void setWaitCursor(bool) override { }
    void FireEvent(const QString& eventVariable) override { events.append(eventVariable); }
    void ShellOpen(const QString& file, const QString&) override { opened.append(file); }

    TSystemConfig config;
    SeriesState state;
    ScriptedPrompter questions;
    bool picturesStayPending = false;
    bool pending = false;
    int saves = 0;
    QStringList releases;  // the series file name at each release
    QStringList log;
    QStringList events;
    QStringList opened;
};

}  // namespace shutterhand::test
