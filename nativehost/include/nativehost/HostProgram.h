// palisar-native-host as a program: it reads the configured settings document, sends what
// the extension needs (HostSession.h), and then serves the extension's messages while a
// thread of its own waits on the reload event, reloads the document when a save sets it and
// sends the new settings. It ends when the browser closes its end of the channel.
#pragma once

namespace nativehost {

// Runs the host on the two descriptors (the browser's pipes: standard input and output).
// The exit status: 0 when the browser closed the channel, 1 when the channel broke (framing
// out of step, a write that failed).
int RunHost(int input, int output);

}  // namespace nativehost
