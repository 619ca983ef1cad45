#include "framework/command.hpp"
