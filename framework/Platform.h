#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "framework/Backend.h"

namespace fw {

class Application;

// What each platform's folder provides, bound when the program is linked, so that the program
// entry and the framework name no platform. Every room defines all four functions below and
// PlatformText() (Text.h); its Backend and TextEngine come through the first and the last.

// The window system the program runs on.
std::unique_ptr<Backend> MakePlatformBackend(const std::string& programName);

// Runs the application's message loop and returns the program's exit code. A desktop blocks
// here until the window is closed. The browser may not be blocked: there the application is
// handed to the page's event loop, which drives it from then on, and the call returns at once;
// the application lives on after the program entry has returned.
int RunMessageLoop(std::unique_ptr<Application> app);

// Tells the user of a fatal error in one line ("<program>: what went wrong"): on stderr, and
// where a program has no console, also where the user sees it.
void ReportFatal(const std::string& line);

// Readies fresh memory that is about to be written whole, such as a new picture's pixels: where
// the system can map all its pages in one call, which costs far less than a fault for each page
// as it is first touched, it does. Harmless on memory already in use; nothing where the system
// has no such call.
void PrepareFreshMemory(void* start, std::size_t bytes);

}  // namespace fw
