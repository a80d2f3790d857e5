/*
 * Starts and stops Xerces-C; initialize succeeds when the platform call returns nothing.
 */
#include "app/PlatformSteps.h"

#include "config/XmlPlatform.h"

namespace corvane {

bool XercesXmlLibrary::initialize() { return !InitializeXmlPlatform("en_US").has_value(); }

void XercesXmlLibrary::terminate() { TerminateXmlPlatform(); }

}  // namespace corvane
