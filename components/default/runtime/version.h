#pragma once

// Version of the default component's Windows setup runtime.
#define VEXOR_SETUP_VERSION "0.1"
