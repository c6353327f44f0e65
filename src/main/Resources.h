#pragma once
// Resource identifiers shared by the resource script and the code.

// The picture behind the welcome, system check, connection and install pages; the finish page's
// picture, which holds its message.
#define IDR_STEP_PICTURE 101
#define IDR_FINISH_PICTURE 102
#define IDB_FOLDER 103

// The pictures drawn for 125, 150, 175 and 200 %: the picture's id plus 1000 times 1 to 4
// (ui::kScaleVariantStep).
#define IDR_STEP_PICTURE_125 1101
#define IDR_STEP_PICTURE_150 2101
#define IDR_STEP_PICTURE_175 3101
#define IDR_STEP_PICTURE_200 4101
#define IDR_FINISH_PICTURE_125 1102
#define IDR_FINISH_PICTURE_150 2102
#define IDR_FINISH_PICTURE_175 3102
#define IDR_FINISH_PICTURE_200 4102
#define IDB_FOLDER_125 1103
#define IDB_FOLDER_150 2103
#define IDB_FOLDER_175 3103
#define IDB_FOLDER_200 4103
#define IDI_SETUP 1
