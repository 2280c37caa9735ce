// update: the updater program. It lies in the program folder beside `shutterhand`, which starts it; it takes
// no command-line parameters (all its input comes from data/var.dat and from the update server).

#include "common/widgets/message_box_prompter.h"
#include "update/main_program_ender.h"
#include "update/updater.h"
#include "update/widgets/update_wizard.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fprintf(stderr,
                     "update: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); without a screen, "
                     "update with: shutterhand-tool update\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Shutterhand Update"));

    shutterhand::ProcessEnder ender = shutterhand::ProcessEnder::fromEnvironment();
    shutterhand::Updater updater(QCoreApplication::applicationDirPath(), ender);
    shutterhand::MessageBoxPrompter prompter(QStringLiteral("Online Update"));
    shutterhand::UpdateWizard wizard(updater, prompter);
    prompter.setParentWidget(&wizard);
    wizard.show();
    return app.exec();
}
