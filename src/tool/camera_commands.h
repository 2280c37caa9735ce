#pragma once

namespace shutterhand {

// Every camera command takes --sunset MINUTES beside --simulated: the simulated camera's scene light
// then falls from day to night over that many minutes (without it, the program folder's
// SimulatorSonnenuntergang counts).

// shutterhand-tool cameras [--simulated [--sunset MINUTES]] [--port PORT]... [--no-usb]
// One line per camera: its name and its ID, separated by a tab.
int runCamerasCommand(int argc, char** argv);

// shutterhand-tool capture [--camera NAME] [--output FILE] [--simulated [--sunset MINUTES]] [--port PORT]... [--no-usb]
// Releases the camera, waits for its JPEG picture and stores it; prints the file's path.
int runCaptureCommand(int argc, char** argv);

// shutterhand-tool properties [--camera NAME] [--simulated [--sunset MINUTES]] [--port PORT]... [--no-usb]
// One line per property: name, value and "read-only" or "writable", separated by tabs.
int runPropertiesCommand(int argc, char** argv);

// shutterhand-tool preview [--camera NAME] [--simulated [--sunset MINUTES]] [--port PORT]... [--no-usb] --output FILE
// [--count N] Writes N live view frames (FILE, or FILE with _1, _2 ... before its extension when N > 1) and prints each
// file's path and then the frames per second.
int runPreviewCommand(int argc, char** argv);

// shutterhand-tool set [--camera NAME] [--simulated [--sunset MINUTES]] [--port PORT]... [--no-usb] NAME=VALUE...
// Sets the camera's settings in the order given (by the name the properties command lists, or the
// camera's configuration name) and prints each as NAME=VALUE the way the camera reports it afterwards.
// Exit code 1 when a value was refused (the others are set all the same), 2 for wrong usage.
int runSetCommand(int argc, char** argv);

}  // namespace shutterhand
