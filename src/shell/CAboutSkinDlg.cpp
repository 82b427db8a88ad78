#include "shell/CAboutSkinDlg.h"
