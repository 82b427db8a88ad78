#include "shell/CKVObject.h"
