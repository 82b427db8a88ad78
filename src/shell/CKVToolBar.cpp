#include "shell/CKVToolBar.h"
