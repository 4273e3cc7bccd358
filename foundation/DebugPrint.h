#pragma once
// printf-style debug output (the platform's wide formatting rules), one line
// per call. A line holds at most 253 units of text: longer output is cut.
void DebugPrint(const char16_t *format, ...);
// The same through the kernel's debug print, which here is the same output.
void DebugPrintKernel(const char16_t *format, ...);
// A line of the kind written for every event of a busy path (each status report of
// a transfer): written, as DebugPrint does, only while TRELIN_DEBUG_VERBOSE is set,
// as on the phone only a debugger attached to the process would read them.
void DebugPrintVerbose(const char16_t *format, ...);
