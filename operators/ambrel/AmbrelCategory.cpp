/*
 * Gives the shared script type pointer its storage, null at first.
 */
#include "operators/ambrel/AmbrelCategory.h"

void *Trelin::Operators::Ambrel::AmbrelCategory::s_pvSwigType = nullptr;
