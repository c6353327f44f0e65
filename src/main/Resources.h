#pragma once
// Resource identifiers shared by the resource script and the code.

#define IDR_PAGE_A 101
#define IDR_PAGE_B 102
#define IDB_FOLDER 103
#define IDI_FLOPPY 1
