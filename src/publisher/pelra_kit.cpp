#include "publisher/pelra_kit.h"
