// How each page's controls follow the page as the main window grows: lists
// take the room, buttons keep to the bottom right (or left), titles, lines
// and details stretch across, the home page's pictures stay centred.
#pragma once

#include "ui/Page.h"

// Anchors the page built from that template (just created, at its designed size).
void AnchorPage(CPage& page, int templateId);
