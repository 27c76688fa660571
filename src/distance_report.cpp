#include <cstdint>
#include <iostream>

int main()
{
    const std::int32_t speed = 90;
    const std::int32_t time = -10;

    try {
        // The line goes on with the result or the echo, so it is not ended here.
        std::cout << "Speed multiply by time (meter) = ";
        if (time < 0) {
            // Flushed, so the echo is out before the raise.
            std::cout << "(" << speed << "*" << time << ")?" << std::endl;
            // The broken rule is all a handler needs to know. The text is
            // static, so it outlives the throw; only the pointer is copied
            // into the exception object.
            throw "Time must be creater or equal to 0!";
        }
        std::cout << speed * time << std::endl;
    } catch (const char* ex) {
        std::cout << "\nError: " << ex << std::endl;
    } catch (...) {
        std::cout << "Something else has gone wrong!" << std::endl;
    }

    // Every line above was flushed as it ended, so the stream's state tells
    // whether the report got out. A run that could not write it must not look
    // like one that did to a script checking the status.
    if (!std::cout) {
        std::cerr << "distance-report: standard output could not be written\n";
        return 1;
    }
    return 0;
}
