#include "XmlScanner.h"
