#pragma once
// printf-style debug output (the platform's wide formatting rules), one line
// per call. A line holds at most 253 units of text: longer output is cut.
void DebugPrint(const char16_t *format, ...);
// The same through the kernel's debug print, which here is the same output.
void DebugPrintKernel(const char16_t *format, ...);
