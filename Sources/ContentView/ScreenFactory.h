#pragma once

// Creates a section's screen for the detail column, afresh each time the section is selected.

#include "Tab.h"

class DimsStore;
class QWidget;

QWidget* makeScreen(Tab tab, DimsStore& store, QWidget* parent);
