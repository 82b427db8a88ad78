#include "shell/CTavlexDoc.h"
