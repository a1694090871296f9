#pragma once

// Registers the reader of every custom node class of the app with the
// layout loader, under "<LayoutName>Reader", in the order of the table in
// node_readers.cpp. Calling it again changes nothing.
void registerAppNodeReaders();
