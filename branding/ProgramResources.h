/* The resources both Windows programs carry (ProgramResources.rc), by number. */
#ifndef KELVORN_PROGRAM_RESOURCES_H
#define KELVORN_PROGRAM_RESOURCES_H

/* The program's icon: the first icon of the file, so Explorer shows it for the .exe too. */
#define KELVORN_ICON_RESOURCE 1

#endif
