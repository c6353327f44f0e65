# cmake -DFILES="a;b" -DMINIMUM=n -P CheckSize.cmake: fails unless every file has n bytes or more.
foreach(file ${FILES})
    file(SIZE ${file} size)
    if(size LESS MINIMUM)
        message(FATAL_ERROR "${file} has ${size} bytes; the wizard keeps only packages of ${MINIMUM} bytes or more")
    endif()
endforeach()
