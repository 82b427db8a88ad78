#include "shell/CTabDoc.h"
