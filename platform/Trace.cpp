#include "Trace.h"

Q_LOGGING_CATEGORY(lcCaught, "zd.caught", QtWarningMsg)
