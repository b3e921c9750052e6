#pragma once

#include "platform/ui/screenentry.h"

// The menu entries of the registries of drug types, usage methods, diseases,
// suppliers, customers, doctors and employees.
QList<ScreenEntry> RegistryScreens();
