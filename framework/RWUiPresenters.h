#pragma once

// Installs the program's windows behind the seams of the lower libraries: message
// boxes for the message functions, the progress window for long operations and the
// hourglass for short waits. Called once at start, after the QApplication exists.
void InstallUiPresenters();
