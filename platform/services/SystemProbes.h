#pragma once
// services: what the kit asks of the system it runs on, behind one seam: whether an application
// handles a URL scheme, whether the desktop's location services are on, and random UUIDs.
// Main thread for the desktop questions; the UUID functions on any thread.

#include <string>

namespace services {

// Whether the desktop has a default application for addresses of `scheme` (asked, never launched).
bool hasHandlerForScheme(std::string const& scheme);

// The desktop's location switch (GSettings "org.gnome.system.location" "enabled"); off when the
// desktop has no such setting.
bool locationServicesEnabled();

// A new random (version 4) UUID as lower-case text, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
std::string randomUuid();
// Whether `text` is a UUID in that form (either case).
bool isUuid(std::string const& text);

} // namespace services
