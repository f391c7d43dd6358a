#pragma once
// A launch trusts assets that passed validation and have not changed since: the stamp lists the
// size and modification time of every asset file (and the game binary's, whose rules they passed),
// and is kept in the data directory. A launch whose stamp differs validates everything again.
#include <string>

// The stamp of the assets as they are now; empty when the folder cannot be read (then validate).
std::string TakeAssetStamp(const std::string& assetsDir);
// Whether `dataDir` holds exactly `stamp` from an earlier validated launch.
bool AssetStampMatches(const std::string& dataDir, const std::string& stamp);
// Records `stamp` after a successful validation. Best effort: a launch that cannot write it
// validates again next time.
void StoreAssetStamp(const std::string& dataDir, const std::string& stamp);
