#pragma once
// The program's version, set once by project(VERSION) in the top
// CMakeLists.txt, which writes it into version.cpp.in's copy in the build
// folder: the package, the window's caption, the task bar and
// `velinka --version` all take it from there.

#include <QString>

QString VelinkaVersion();
