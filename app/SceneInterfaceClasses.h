#pragma once
// The classes the play scene's interface file ("ZorbelViewController.json") names, registered with
// ui::InterfaceLoader by name with their from-file constructors: PlaceMat, AccessoryMenu,
// CookiePlate, DishBowl, TableClothView and TissueDispenser. Registration happens once per process
// (later calls do nothing) and must come before the scene loads its view; the scene does it itself.
// Main thread.

void registerSceneInterfaceClasses();
