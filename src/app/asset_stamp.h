#pragma once
// A launch trusts assets that passed validation and have not changed since: the stamp lists the
// size and a hash of the bytes of every asset file (so an edit that keeps a file's size and time
// still shows), the game binary's size and time (whose rules they passed),
// the version and the assets' path. A validating launch keeps it in the data directory; the build,
// which validates the shipped assets with each binary that launches the game, leaves one beside
// that binary, so that even the first launch trusts them. A launch whose stamp matches neither
// validates everything again.
#include <string>

// The stamp of the assets as they are now; empty when the folder or the running binary cannot be
// read (then validate).
std::string TakeAssetStamp(const std::string& assetsDir);
// The stamp file of a data directory.
std::string DataDirStampFile(const std::string& dataDir);
// The stamp file beside the running binary, named after it (tiffin.assets.stamp); empty where the
// binary is not known.
std::string BinaryStampFile();
// Whether `file` holds exactly `stamp`.
bool AssetStampMatches(const std::string& file, const std::string& stamp);
// Forgets the stamps that vouch for `stamp` (the data directory's, and the one beside the binary if
// it is this one), so that the next launch validates: assets that failed at run time are not to
// be trusted again.
void DropAssetStamps(const std::string& dataDir, const std::string& stamp);
// Records `stamp` in `file` after a successful validation, whole or not at all. False when it could
// not be written (best effort: then the assets are validated again next time).
bool StoreAssetStamp(const std::string& file, const std::string& stamp);

// A whole file's bytes, and a file written whole or not at all (through a temporary and a rename);
// what the data directory keeps beside the stamp. Empty / false when it cannot be read / written.
std::string ReadWholeFile(const std::string& file);
bool WriteWholeFile(const std::string& file, const std::string& bytes);
