#include "table/AccessoryMenu.h"

AccessoryMenu::AccessoryMenu()
{
    setUserInteractionEnabled(true);
}
