#pragma once

#include "common/lang_text.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace shutterhand {

// Shown while the film of a series is written: the frame count, a bar and a cancel button. It is
// modal to the series window but never runs an event loop of its own, so the progress it shows comes
// straight from the film's thread through the program's one event loop.
class FilmProgressDialog : public QDialog {
    Q_OBJECT

public:
    FilmProgressDialog(const LangText& langText, int total, QWidget* parent = nullptr);

    void setProgress(int written, int total);
    QPushButton* cancelButton() const { return m_cancel; }
    QString text() const;

signals:
    void cancelRequested();

protected:
    // Closing the dialog (its close box, Escape) cancels the film, as the button does.
    void reject() override;

private:
    LangText m_langText;
    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_cancelled = false;
};

}  // namespace shutterhand
