/*
 * Defines the stop flag, atomic since another thread polls it.
 */
#include "common.h"

std::atomic<bool> IsExiting{false};
