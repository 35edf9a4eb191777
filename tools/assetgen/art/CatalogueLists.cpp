// Every picture list, pour-circle list and statistics list that the app reads, declared up front so
// that the catalogue always has the full schema. The picture families fill them by design index.

#include "Families.h"

namespace assetgen {
namespace {

void catalogueLists(ArtSet& art)
{
    char const* const lists[] = {
        "tableCloths.menu", "tableCloths.table", "tableCloths.lifted", "tableCloths.statistics",
        "plates.menu", "plates.table", "plates.lifted", "plates.statistics",
        "cups.menu", "cups.table", "cups.lifted", "cups.fronts", "cups.highlights", "cups.liquidTea",
        "cups.liquidLemonade", "cups.tippedOver", "cups.spill", "cups.pourCircle", "cups.statistics",
        "cookies.menu", "cookies.table", "cookies.lifted", "cookies.mini", "cookies.highlights",
        "cookies.hints", "cookies.animation", "cookies.statistics",
        "pots.menu", "pots.table", "pots.lifted", "pots.pouring", "pots.statistics",
    };
    for (auto const* list : lists)
        art.catalogue().declareList(list);
}

RegisterArtFamily const family("0-catalogue", catalogueLists);

} // namespace
} // namespace assetgen
