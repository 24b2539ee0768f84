#include "TableFixtures.h"
